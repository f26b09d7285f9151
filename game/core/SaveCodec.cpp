#include "game/core/SaveCodec.hpp"

#include "engine/core/CharConv.hpp"
#include "engine/core/Utf8.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <random>
#include <system_error>
#include <unordered_map>

namespace game::detail {
namespace {

/// Run-local handles of referenced objects. A handle is (session << 32) | serial, with a
/// random 20-bit session per run, so it stays below 2^53 and never matches a past run's.
class RefTable {
public:
    // Gives the same live anchor the same handle each time, so two references to one object are
    // saved with equal numbers.
    std::int64_t HandleOf(const std::shared_ptr<engine::detail::Anchor>& anchor) {
        auto it = byAnchor_.find(anchor.get());
        // The address may belong to a released anchor; only a live match keeps its handle.
        if (it != byAnchor_.end() && it->second.anchor.lock() == anchor) return it->second.handle;
        // Sweeping before the insert keeps dead entries from piling up when many short-lived
        // objects are saved.
        if (byHandle_.size() >= sweepAt_) Sweep();
        // The serial is raised first and the session is at least 1, so 0 is never handed out and
        // can mean "no object". Session 5 with serial 1 gives 5 * 4294967296 + 1 = 21474836481.
        const std::int64_t handle = (session_ << 32) | static_cast<std::int64_t>(++serial_);
        // This overwrites a stale entry left by a released anchor at the same address. The old
        // handle stays in byHandle_ with an expired pointer, so it still resolves to null and not
        // to the newcomer.
        byAnchor_[anchor.get()] = {handle, anchor};
        byHandle_[handle] = anchor;
        return handle;
    }

    std::shared_ptr<engine::detail::Anchor> Resolve(std::int64_t handle) const {
        const auto it = byHandle_.find(handle);
        return it == byHandle_.end() ? nullptr : it->second.lock();
    }

private:
    struct Entry {
        std::int64_t handle;
        std::weak_ptr<engine::detail::Anchor> anchor;
    };

    // Drops entries whose anchor is gone and sets the next threshold to twice the survivors, at
    // least 1024. With 800 left the next sweep waits for 1600 entries, with 100 left for 1024, so
    // the cost of a full pass is spread over many inserts.
    void Sweep() {
        std::erase_if(byHandle_, [](const auto& item) { return item.second.expired(); });
        std::erase_if(byAnchor_, [](const auto& item) { return item.second.anchor.expired(); });
        sweepAt_ = std::max<std::size_t>(1024, byHandle_.size() * 2);
    }

    static std::int64_t NewSession() {
        std::random_device device;
        // The remainder is 0 to 0xffffe, so adding 1 gives 1 to 0xfffff: never zero, and within 20
        // bits.
        return static_cast<std::int64_t>(device() % 0xfffffu) + 1;
    }

    std::int64_t session_ = NewSession();
    std::uint32_t serial_ = 0;
    std::size_t sweepAt_ = 1024;
    // The raw address is only a lookup key and is not dereferenced; the weak pointer in the entry
    // tells whether it still means the same anchor.
    std::unordered_map<const engine::detail::Anchor*, Entry> byAnchor_;
    // Weak pointers let an object's anchor be released even though its handle was saved earlier.
    std::unordered_map<std::int64_t, std::weak_ptr<engine::detail::Anchor>> byHandle_;
};

// One table serves both directions, since a handle can only be resolved by the table that issued
// it. It is built, and its session drawn, on first use.
RefTable& Refs() {
    static RefTable table;
    return table;
}

/// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    // Decode moves its position argument past the sequence, so it gets a copy and the distance
    // moved is the length.
    std::size_t end = i;
    char32_t code;
    return engine::utf8::Decode(s, end, code) ? end - i : 0;
}

// SkipValue calls itself for each nested level, so this bounds the stack that stored text can use
// up. Its error message spells out the number 64 and has to change along with this.
constexpr int kMaxSkipDepth = 64;

} // namespace

// An anchor can outlive its object; one with no target counts as no object and gives 0, which
// Write saves as null.
std::int64_t RefHandle(const std::shared_ptr<engine::detail::Anchor>& anchor) {
    if (!anchor || !anchor->target) return 0;
    return Refs().HandleOf(anchor);
}

// The target is checked again here because the object may have been destroyed after its handle was
// written while something still holds the anchor.
std::shared_ptr<engine::detail::Anchor> ResolveRefHandle(std::int64_t handle) {
    auto anchor = Refs().Resolve(handle);
    return anchor && anchor->target ? anchor : nullptr;
}

// ---------------------------------------------------------------------------
// Writing

void JsonWriter::Int(std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room. No terminator is written, so the returned end pointer gives the length.
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void JsonWriter::Uint(std::uint64_t value) {
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void JsonWriter::Float(float value) {
    if (!std::isfinite(value)) return Null();
    char text[32];
    char* end = engine::ToChars(text, text + sizeof text, value).ptr;
    out_.append(text, end);
    // Keep whole numbers recognisable as floats: 100 is written 100.0.
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e'; }) == end) out_ += ".0";
}

// Copies printable ASCII in runs, escapes quotes, backslashes and control characters, and passes
// valid UTF-8 through unescaped. The output is therefore valid JSON whatever bytes the text holds.
void JsonWriter::String(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out_ += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            // Copy the run of plain characters at once.
            std::size_t end = i + 1;
            while (end < text.size()) {
                const auto d = static_cast<unsigned char>(text[end]);
                if (d < 0x20 || d >= 0x80 || d == '"' || d == '\\') break;
                ++end;
            }
            out_.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        default:
            if (c < 0x20) {
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
            } else if (const std::size_t length = Utf8Length(text, i); length > 0) {
                out_.append(text.substr(i, length));
                i += length;
                // The whole sequence has been consumed, so this skips the single-byte step at the
                // loop's end.
                continue;
            } else {
                // Only one byte is given up per replacement, so decoding is tried again at the
                // very next byte and valid text after a bad byte survives.
                out_ += "\xEF\xBF\xBD";
            }
        }
        ++i;
    }
    out_ += '"';
}

void JsonWriter::Key(std::string_view name) {
    String(name);
    out_ += ':';
}

// ---------------------------------------------------------------------------
// Reading

std::string JsonPath::Text() const {
    std::vector<const JsonPath*> chain;
    // Climbs from the failing value to the root, whose node has neither name nor index, and then
    // prints the chain backwards. Collecting myPrice, [2], list gives "list[2].myPrice"; a failure
    // at the root gives "".
    for (const JsonPath* p = this; p && (p->isIndex || !p->member.empty()); p = p->parent) chain.push_back(p);
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->isIndex) {
            text += "[" + std::to_string((*it)->index) + "]";
        } else {
            if (!text.empty()) text += '.';
            text += (*it)->member;
        }
    }
    return text;
}

bool JsonReader::Fail(std::string why) {
    // The innermost failure is reported first and is the most exact, so later ones do not replace
    // it.
    if (error_.empty()) error_ = std::move(why);
    return false;
}

bool JsonReader::Syntax(std::string_view what) {
    // The message quotes the byte at the current position, so callers must leave the position on
    // the offending byte. For the text "{" it reads: byte 1, expected a member name, found the end
    // of the text.
    std::string near = pos_ < text_.size() ? "'" + std::string(1, text_[pos_]) + "'" : "the end of the text";
    return Fail("not valid JSON at byte " + std::to_string(pos_) + ": expected " + std::string(what) + ", found " +
                near);
}

bool JsonReader::Mismatch(const JsonPath& path, std::string_view expected) {
    // Indexed by the numeric value of JsonKind, so the order must follow that enum.
    static constexpr const char* kNames[] = {"null",     "true or false", "a number", "a string",
                                             "an array", "an object",     "invalid text"};
    const JsonKind kind = Peek();
    if (kind == JsonKind::Invalid) return Syntax(expected);
    const std::string where = path.Text();
    return Fail((where.empty() ? std::string() : "member \"" + where + "\": ") + "expected " + std::string(expected) +
                ", found " + kNames[static_cast<int>(kind)]);
}

void JsonReader::SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
        ++pos_;
}

bool JsonReader::Expect(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
        ++pos_;
        return true;
    }
    return Syntax(std::string("'") + c + "'");
}

// Classifies by the first character and consumes nothing but white space. Apart from the literals,
// the value itself is not checked yet: a lone "-" counts as a number and fails later in
// ScanNumber.
JsonKind JsonReader::Peek() {
    SkipSpace();
    if (pos_ >= text_.size()) return JsonKind::Invalid;
    // A literal counts only when it is spelt out: "not json" is invalid text, not null.
    const auto literal = [&](std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        const std::size_t after = pos_ + word.size();
        // The cast matters because isalnum is undefined for negative char values, which bytes from
        // 0x80 up can be.
        return after == text_.size() || !std::isalnum(static_cast<unsigned char>(text_[after]));
    };
    switch (text_[pos_]) {
    case 'n': return literal("null") ? JsonKind::Null : JsonKind::Invalid;
    case 't': return literal("true") ? JsonKind::Bool : JsonKind::Invalid;
    case 'f': return literal("false") ? JsonKind::Bool : JsonKind::Invalid;
    case '"': return JsonKind::String;
    case '[': return JsonKind::Array;
    case '{': return JsonKind::Object;
    default:
        if (text_[pos_] == '-' || (text_[pos_] >= '0' && text_[pos_] <= '9')) return JsonKind::Number;
        return JsonKind::Invalid;
    }
}

bool JsonReader::ReadNull() {
    SkipSpace();
    if (text_.substr(pos_, 4) != "null") return Syntax("null");
    pos_ += 4;
    return true;
}

bool JsonReader::ReadBool(bool& value) {
    SkipSpace();
    if (text_.substr(pos_, 4) == "true") {
        pos_ += 4;
        value = true;
        return true;
    }
    if (text_.substr(pos_, 5) == "false") {
        pos_ += 5;
        value = false;
        return true;
    }
    return Syntax("true or false");
}

// Walks the JSON number grammar and returns a view into the text, without converting it. `integer`
// ends up true only when there is neither a fraction nor an exponent, so 1.0 and 1e3 both count as
// non-integers.
bool JsonReader::ScanNumber(std::string_view& token, bool& integer) {
    SkipSpace();
    const std::size_t start = pos_;
    const auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
    integer = true;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (!digit()) return Syntax("a digit");
    // JSON allows no leading zeros, so a 0 ends the whole part. For 012 the token is "0", and the
    // leftover 12 fails where a comma, a closing bracket or the end is expected.
    if (text_[pos_] == '0')
        ++pos_;
    else
        while (digit()) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
        integer = false;
        ++pos_;
        if (!digit()) return Syntax("a digit after the decimal point");
        while (digit()) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        integer = false;
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digit()) return Syntax("a digit in the exponent");
        while (digit()) ++pos_;
    }
    token = text_.substr(start, pos_ - start);
    return true;
}

bool JsonReader::ReadInt(std::int64_t& value, std::int64_t lowest, std::int64_t highest, const JsonPath& path) {
    const std::size_t start = pos_;
    std::string_view token;
    bool integer = false;
    if (!ScanNumber(token, integer)) return false;
    const std::string at = path.Text();
    const std::string where = at.empty() ? std::string() : "member \"" + at + "\": ";
    if (!integer) {
        pos_ = start;
        return Fail(where + "expected an integer, found " + std::string(token));
    }
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // On overflow from_chars leaves `value` unchanged, so the error code has to be tested before
    // the bounds. For a ProductType the bounds are 0 to 52, and 53 fails with "53 is out of range
    // (0 to 52)".
    if (ec != std::errc() || end != token.data() + token.size() || value < lowest || value > highest)
        return Fail(where + std::string(token) + " is out of range (" + std::to_string(lowest) + " to " +
                    std::to_string(highest) + ")");
    return true;
}

bool JsonReader::ReadFloat(float& value, const JsonPath& path) {
    std::string_view token;
    bool integer = false;
    if (!ScanNumber(token, integer)) return false;
    const auto [end, ec] = engine::FromChars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size()) {
        const std::string at = path.Text();
        return Fail((at.empty() ? std::string() : "member \"" + at + "\": ") + std::string(token) +
                    " is out of range for a float");
    }
    return true;
}

// Each pass of the main loop copies a run of plain ASCII and then deals with the one thing that
// stopped it: the closing quote, a UTF-8 sequence, an escape or an error. On failure `value` may
// hold part of the string.
bool JsonReader::ReadString(std::string& value) {
    if (!Expect('"')) return false;
    value.clear();
    const auto hex4 = [&](std::uint32_t& code) {
        if (pos_ + 4 > text_.size()) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text_[pos_++];
            // Each digit pushes the earlier ones up by four bits: 00e9 goes 0, 0, 0xe, 0xe9.
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    };
    while (true) {
        // Copy the run of plain bytes at once.
        std::size_t end = pos_;
        while (end < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[end]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++end;
        }
        value.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        if (pos_ >= text_.size()) return Syntax("the closing quote of a string");
        const auto c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c < 0x20) return Syntax("an escaped control character");
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(text_, pos_);
            if (length == 0) return Fail("not valid JSON at byte " + std::to_string(pos_) + ": the text is not UTF-8");
            value.append(text_.substr(pos_, length));
            pos_ += length;
            continue;
        }
        // A backslash escape.
        if (++pos_ >= text_.size()) return Syntax("an escape");
        switch (text_[pos_++]) {
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case '/': value += '/'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'u': {
            std::uint32_t code = 0;
            if (!hex4(code)) return Syntax("four hex digits");
            if (code >= 0xDC00 && code <= 0xDFFF) return Syntax("a high surrogate before a low one");
            if (code >= 0xD800 && code <= 0xDBFF) {
                std::uint32_t low = 0;
                if (text_.substr(pos_, 2) != "\\u") return Syntax("the low half of a surrogate pair");
                pos_ += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return Syntax("the low half of a surrogate pair");
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            engine::utf8::Append(code, value);
            break;
        }
        // Steps back onto the unknown letter so that the message points at it and not at the byte
        // after it.
        default: --pos_; return Syntax("a valid escape");
        }
    }
}

bool JsonReader::BeginObject() { return Expect('{'); }

bool JsonReader::NextMember(std::string& key, bool& first, bool& done) {
    SkipSpace();
    done = false;
    // Looking for the brace before the comma lets {} through as an empty object.
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        done = true;
        return false;
    }
    if (!first && !Expect(',')) return false;
    first = false;
    // After a comma a name is required, so a trailing comma as in {"a":1,} fails here.
    if (Peek() != JsonKind::String) return Syntax("a member name");
    return ReadString(key) && Expect(':');
}

bool JsonReader::BeginArray() { return Expect('['); }

// Only places the reader at the next element and does not look at it. In [1,] the comma is
// accepted, and the caller's read of the element then fails on the bracket.
bool JsonReader::NextElement(bool& first, bool& done) {
    SkipSpace();
    done = false;
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        done = true;
        return false;
    }
    if (!first && !Expect(',')) return false;
    first = false;
    return true;
}

// Skipped values go through the same token readers as wanted ones, so broken JSON inside an
// unknown member still fails the whole decode.
bool JsonReader::SkipValue(int depth) {
    if (depth > kMaxSkipDepth) return Fail("not valid for a save: values nested more than 64 deep");
    switch (Peek()) {
    case JsonKind::Null: return ReadNull();
    case JsonKind::Bool: {
        bool ignored = false;
        return ReadBool(ignored);
    }
    case JsonKind::Number: {
        std::string_view token;
        bool integer = false;
        return ScanNumber(token, integer);
    }
    case JsonKind::String: {
        std::string ignored;
        return ReadString(ignored);
    }
    case JsonKind::Array: {
        // The result can be ignored because Peek has just seen the bracket.
        BeginArray();
        for (bool first = true, done = false;;) {
            // `done` separates the two reasons for stopping: true at the closing bracket, which is
            // success, and false after an error.
            if (!NextElement(first, done)) return done;
            if (!SkipValue(depth + 1)) return false;
        }
    }
    case JsonKind::Object: {
        BeginObject();
        std::string key;
        for (bool first = true, done = false;;) {
            if (!NextMember(key, first, done)) return done;
            if (!SkipValue(depth + 1)) return false;
        }
    }
    case JsonKind::Invalid: break;
    }
    return Syntax("a value");
}

// Called once the record is read, so that a complete value followed by more text, such as {} x, is
// rejected and not half accepted.
bool JsonReader::Finish() {
    SkipSpace();
    if (pos_ == text_.size()) return true;
    return Syntax("the end of the text");
}

// Shared by the record and list loaders, which call it just before returning their fallback. It
// only logs; the store is not touched here.
void LogUnreadable(std::string_view key, std::string_view error) {
    engine::Log::Error("The saved value \"" + std::string(key) + "\" could not be read (" + std::string(error) +
                       "); its default is used instead and the stored text is kept as it is.");
}

} // namespace game::detail
