#include "engine/platform/SaveDump.hpp"

#include "engine/core/CharConv.hpp"

#include <string_view>

namespace engine {
namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        // Escaping the backslash keeps texts distinct: a real tab becomes \t, while a backslash
        // followed by t becomes \\t.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
}

void AppendNumber(std::string& out, auto number) {
    char text[64];
    const auto result = ToChars(text, text + sizeof text, number);
    out.append(text, result.ptr);
}

} // namespace

std::string FormatSaveDump(const KeyValueStore& store) {
    std::string out;
    for (const StoreEntry& entry : store.Entries()) {
        AppendEscaped(out, entry.key);
        out += '\t';
        out += ToString(entry.value.type);
        out += '\t';
        switch (entry.value.type) {
        case StoreValueType::Int: AppendNumber(out, entry.value.intValue); break;
        // Shortest round-trip form; infinities and NaN come out as inf, -inf and nan.
        case StoreValueType::Float: AppendNumber(out, entry.value.floatValue); break;
        case StoreValueType::String: AppendEscaped(out, entry.value.stringValue); break;
        }
        out += '\n';
    }
    return out;
}

} // namespace engine
