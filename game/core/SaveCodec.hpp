#pragma once

// Flags, records and lists of records over the key-value store.
//
// A record is a class that lists its fields with FIELDS(...). It is saved as
// compact JSON: one member per field, named as the field, in declared order;
// integers as JSON integers, floats in their shortest form that reads back to
// the same float (0.1, not 0.100000001; whole numbers keep a ".0": 100.0),
// booleans as true/false, strings as JSON strings, enumerations as their
// integer values, nested records as objects, vectors as arrays. A list of
// records is saved as {"list":[...]}.
//
// A reference to a scene object or asset (engine::Ref) is written as null when
// empty, else as {"ref":N}: N is a handle valid for this run of the program
// only. Reading it back in the same run gives a Ref to the same object (empty if
// that object has been destroyed); a handle from an earlier run never resolves,
// because every run draws a fresh random part of N.
//
// Reading is strict about JSON and types, lenient about shape: text that is not
// JSON, a member of the wrong type, an integer out of its field's range or an
// enumeration number with no value makes decoding fail with a sentence saying
// where; a missing member keeps the field's initial value and an unknown member
// is skipped. A float that is not finite has no JSON number, so it is written as
// null and read back as NaN. Bytes that are not valid UTF-8 are written as
// U+FFFD. The writer and reader are our own (no document tree), which keeps a
// list of a thousand records well under a few milliseconds each way.

#include "engine/core/Fields.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/platform/Prefs.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

/// A decoded value, or none. `error` says why decoding failed; it is empty both
/// on success and when there was nothing to decode (a stored empty string).
template <class T>
struct CodecResult {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }
    bool failed() const { return !error.empty(); }

    static CodecResult Success(T decoded) { return {std::move(decoded), {}}; }
    static CodecResult Failure(std::string why) { return {std::nullopt, std::move(why)}; }
    static CodecResult None() { return {}; }
};

/// The holder a list of records is saved in: {"list":[...]}.
template <class T>
struct RecordList {
    std::vector<T> list;

    FIELDS(list)
};

namespace detail {

template <class T>
struct IsObjectRef : std::false_type {};
template <class T>
struct IsObjectRef<engine::Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
concept HasValueCount = std::is_enum_v<T> && requires(T value) {
    { EnumValueCount(value) } -> std::convertible_to<std::int64_t>;
};

/// Handle of the object behind `anchor` for this run; 0 for none.
std::int64_t RefHandle(const std::shared_ptr<engine::detail::Anchor>& anchor);
/// The anchor `handle` was given for, or null when unknown, from another run or released.
std::shared_ptr<engine::detail::Anchor> ResolveRefHandle(std::int64_t handle);

/// Appends compact JSON to a string.
class JsonWriter {
public:
    std::string& out() { return out_; }
    void Null() { out_ += "null"; }
    void Bool(bool value) { out_ += value ? "true" : "false"; }
    void Int(std::int64_t value);
    void Uint(std::uint64_t value);
    void Float(float value);
    void String(std::string_view text);
    void Key(std::string_view name);
    void Raw(char c) { out_ += c; }

private:
    std::string out_;
};

/// Where a value sits in the record, kept as a chain of parents so that the text
/// of a path is only built when decoding fails.
struct JsonPath {
    const JsonPath* parent = nullptr;
    std::string_view member;
    std::size_t index = 0;
    bool isIndex = false;

    std::string Text() const;
};

enum class JsonKind { Null, Bool, Number, String, Array, Object, Invalid };

/// Reads JSON text token by token, straight into typed fields.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    /// Kind of the next value (after white space).
    JsonKind Peek();
    bool ReadNull();
    bool ReadBool(bool& value);
    /// An integer token into `value`; a fraction, exponent or out-of-range value fails.
    bool ReadInt(std::int64_t& value, std::int64_t lowest, std::int64_t highest, const JsonPath& path);
    bool ReadFloat(float& value, const JsonPath& path);
    bool ReadString(std::string& value);
    bool BeginObject();
    /// The next member's key; false with `done` set at the closing brace. `first`
    /// starts true for each object and tells whether a comma is due.
    bool NextMember(std::string& key, bool& first, bool& done);
    bool BeginArray();
    /// Whether another element follows; false with `done` set at the closing bracket.
    bool NextElement(bool& first, bool& done);
    /// Reads past one value of any kind (for members the record does not have).
    bool SkipValue(int depth = 0);
    /// True when only white space is left.
    bool Finish();

    /// Records a type mismatch at `path`; always false.
    bool Mismatch(const JsonPath& path, std::string_view expected);
    bool Fail(std::string why);
    const std::string& error() const { return error_; }

private:
    void SkipSpace();
    bool Expect(char c);
    bool Syntax(std::string_view what);
    bool ScanNumber(std::string_view& token, bool& integer);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

template <class T>
void Write(JsonWriter& writer, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        writer.Bool(value);
    } else if constexpr (std::is_enum_v<T>) {
        writer.Int(static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value)));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        writer.Int(value);
    } else if constexpr (std::is_integral_v<T>) {
        writer.Uint(value);
    } else if constexpr (std::is_same_v<T, float>) {
        writer.Float(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        writer.String(value);
    } else if constexpr (IsObjectRef<T>::value) {
        const std::int64_t handle = value ? RefHandle(value.anchor()) : 0;
        if (handle == 0) return writer.Null();
        writer.out() += "{\"ref\":";
        writer.Int(handle);
        writer.Raw('}');
    } else if constexpr (engine::IsVector<T>::value) {
        writer.Raw('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) writer.Raw(',');
            first = false;
            Write<typename T::value_type>(writer, element);
        }
        writer.Raw(']');
    } else if constexpr (engine::Reflected<T>) {
        writer.Raw('{');
        bool first = true;
        engine::VisitFields(value, [&](std::string_view name, const auto& field) {
            if (!first) writer.Raw(',');
            first = false;
            writer.Key(name);
            Write<std::remove_cvref_t<decltype(field)>>(writer, field);
        });
        writer.Raw('}');
    } else {
        static_assert(sizeof(T) == 0, "SaveCodec cannot save this field type");
    }
}

template <class T>
bool Read(JsonReader& reader, T& out, const JsonPath& path);

/// Reads the member value into the field whose name is `key`; skips it when there is none.
template <class T>
bool ReadMember(JsonReader& reader, T& record, std::string_view key, std::size_t& hint, const JsonPath& path) {
    constexpr auto names = T::FieldNames();
    constexpr std::size_t count = names.size();
    // Members usually come in declared order, so the field after the last one is tried first.
    std::size_t found = count;
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = (hint + n) % count;
        if (names[i] == key) {
            found = i;
            break;
        }
    }
    if (found == count) return reader.SkipValue();
    hint = found + 1;
    auto refs = record.FieldRefs();
    bool good = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((found == I ? (good = Read(reader, std::get<I>(refs), JsonPath{&path, names[I]})) : false), ...);
    }(std::make_index_sequence<count>{});
    return good;
}

template <class T>
bool Read(JsonReader& reader, T& out, const JsonPath& path) {
    if constexpr (std::is_same_v<T, bool>) {
        if (reader.Peek() != JsonKind::Bool) return reader.Mismatch(path, "true or false");
        return reader.ReadBool(out);
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
        using Number = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
        static_assert(sizeof(Number) < sizeof(std::int64_t) || std::is_signed_v<Number>,
                      "64-bit unsigned fields are not supported");
        if (reader.Peek() != JsonKind::Number) return reader.Mismatch(path, "an integer");
        std::int64_t lowest = static_cast<std::int64_t>(std::numeric_limits<Number>::min());
        std::int64_t highest = static_cast<std::int64_t>(std::numeric_limits<Number>::max());
        if constexpr (HasValueCount<T>) {
            lowest = 0;
            highest = static_cast<std::int64_t>(EnumValueCount(T{})) - 1;
        }
        std::int64_t number = 0;
        if (!reader.ReadInt(number, lowest, highest, path)) return false;
        out = static_cast<T>(static_cast<Number>(number));
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        const JsonKind kind = reader.Peek();
        if (kind == JsonKind::Null) {
            out = std::numeric_limits<float>::quiet_NaN();
            return reader.ReadNull();
        }
        if (kind != JsonKind::Number) return reader.Mismatch(path, "a number");
        return reader.ReadFloat(out, path);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (reader.Peek() != JsonKind::String) return reader.Mismatch(path, "a string");
        return reader.ReadString(out);
    } else if constexpr (IsObjectRef<T>::value) {
        out.reset();
        const JsonKind kind = reader.Peek();
        if (kind == JsonKind::Null) return reader.ReadNull();
        if (kind != JsonKind::Object) return reader.Mismatch(path, "an object reference");
        if (!reader.BeginObject()) return false;
        std::int64_t handle = 0;
        std::string key;
        for (bool first = true, done = false;;) {
            if (!reader.NextMember(key, first, done)) {
                if (!done) return false;
                break;
            }
            if (key == "ref" && reader.Peek() == JsonKind::Number) {
                if (!reader.ReadInt(handle, std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max(), JsonPath{&path, "ref"}))
                    return false;
            } else if (!reader.SkipValue()) {
                return false;
            }
        }
        auto anchor = ResolveRefHandle(handle);
        // The handle could have been edited to name an object of another type.
        if (anchor && dynamic_cast<typename IsObjectRef<T>::Target*>(anchor->target))
            out = T::FromAnchor(std::move(anchor));
        return true;
    } else if constexpr (engine::IsVector<T>::value) {
        if (reader.Peek() != JsonKind::Array) return reader.Mismatch(path, "an array");
        if (!reader.BeginArray()) return false;
        out.clear();
        for (bool first = true, done = false;;) {
            if (!reader.NextElement(first, done)) {
                if (!done) return false;
                break;
            }
            typename T::value_type element{};
            if (!Read(reader, element, JsonPath{&path, {}, out.size(), true})) return false;
            out.push_back(std::move(element));
        }
        return true;
    } else if constexpr (engine::Reflected<T>) {
        if (reader.Peek() != JsonKind::Object) return reader.Mismatch(path, "an object");
        if (!reader.BeginObject()) return false;
        std::string key;
        std::size_t hint = 0;
        for (bool first = true, done = false;;) {
            if (!reader.NextMember(key, first, done)) {
                if (!done) return false;
                break;
            }
            if (!ReadMember(reader, out, key, hint, path)) return false;
        }
        return true;
    } else {
        static_assert(sizeof(T) == 0, "SaveCodec cannot read this field type");
    }
}

void LogUnreadable(std::string_view key, std::string_view error);

} // namespace detail

/// Static operations over the current store (engine::Prefs); no state, never flushes.
class SaveCodec {
public:
    /// True exactly when the int under `key` is 1; absent reads false.
    static bool GetFlag(std::string_view key) { return engine::Prefs::GetInt(key, 0) == 1; }
    /// Stores 1 for true, 0 for false.
    static void SetFlag(std::string_view key, bool value) { engine::Prefs::SetInt(key, value ? 1 : 0); }

    /// Compact JSON of `record`.
    template <engine::Reflected T>
    static std::string Encode(const T& record) {
        detail::JsonWriter writer;
        detail::Write(writer, record);
        return std::move(writer.out());
    }

    /// A new record read from `text`, or a failure saying why; "" gives none.
    template <engine::Reflected T>
    static CodecResult<T> Decode(std::string_view text) {
        if (text.empty()) return CodecResult<T>::None();
        detail::JsonReader reader(text);
        T record{};
        if (!detail::Read(reader, record, detail::JsonPath{}) || !reader.Finish())
            return CodecResult<T>::Failure(reader.error());
        return CodecResult<T>::Success(std::move(record));
    }

    /// {"list":[...]} of `records`.
    template <engine::Reflected T>
    static std::string EncodeList(const std::vector<T>& records) {
        detail::JsonWriter writer;
        writer.out().reserve(64 + records.size() * 256);
        writer.out() += "{\"list\":";
        detail::Write(writer, records);
        writer.Raw('}');
        return std::move(writer.out());
    }

    /// The list inside {"list":[...]}; "" is a failure, since no list was ever saved so.
    template <engine::Reflected T>
    static CodecResult<std::vector<T>> DecodeList(std::string_view text) {
        if (text.empty()) return CodecResult<std::vector<T>>::Failure("the stored text is empty");
        CodecResult<RecordList<T>> holder = Decode<RecordList<T>>(text);
        if (!holder.ok()) return CodecResult<std::vector<T>>::Failure(std::move(holder.error));
        return CodecResult<std::vector<T>>::Success(std::move(holder.value->list));
    }

    /// The record under `key`: a copy of `defaultValue` when no string is stored
    /// there, none for a stored empty string, a failure for text that is not a T.
    template <engine::Reflected T>
    static CodecResult<T> GetRecord(std::string_view key, const T& defaultValue) {
        const engine::StoreValue* stored = engine::Prefs::Store().Find(key);
        if (!stored || stored->type != engine::StoreValueType::String) return CodecResult<T>::Success(defaultValue);
        return Decode<T>(stored->stringValue);
    }

    /// Stores the encoding of `value` under `key`.
    template <engine::Reflected T>
    static void SetRecord(std::string_view key, const T& value) {
        engine::Prefs::SetString(key, Encode(value));
    }

    /// The list under `key`: a copy of `defaultValue` when no string is stored
    /// there, else the decoded list or a failure.
    template <engine::Reflected T>
    static CodecResult<std::vector<T>> GetRecordList(std::string_view key, const std::vector<T>& defaultValue) {
        const engine::StoreValue* stored = engine::Prefs::Store().Find(key);
        if (!stored || stored->type != engine::StoreValueType::String)
            return CodecResult<std::vector<T>>::Success(defaultValue);
        return DecodeList<T>(stored->stringValue);
    }

    /// Stores `value` as {"list":[...]} under `key`.
    template <engine::Reflected T>
    static void SetRecordList(std::string_view key, const std::vector<T>& value) {
        engine::Prefs::SetString(key, EncodeList(value));
    }
};

/// The record under `key`, or `fallback` when absent. Stored text that does not
/// decode (or is empty) gives `fallback` too, with one error line; the text stays
/// in the store untouched, so nothing is lost until the key is written again.
template <engine::Reflected T>
T LoadRecordOr(std::string_view key, const T& fallback) {
    CodecResult<T> result = SaveCodec::GetRecord(key, fallback);
    if (result.ok()) return std::move(*result.value);
    detail::LogUnreadable(key, result.failed() ? std::string_view(result.error) : "the stored text is empty");
    return fallback;
}

/// The list under `key`, or `fallback` when absent or unreadable (with one error line, as LoadRecordOr).
template <engine::Reflected T>
std::vector<T> LoadRecordListOr(std::string_view key, const std::vector<T>& fallback) {
    CodecResult<std::vector<T>> result = SaveCodec::GetRecordList(key, fallback);
    if (result.ok()) return std::move(*result.value);
    detail::LogUnreadable(key, result.error);
    return fallback;
}

} // namespace game
