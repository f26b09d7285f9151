/*
 * Converts between UTF-8 bytes and code points, one code point per call and with no state of its
 * own. Decode advances the caller's position by at least one byte on success and failure alike, so
 * a loop over a text ends even when the bytes are malformed.
 */
#include "engine/core/Utf8.hpp"

namespace engine::utf8 {

bool Decode(std::string_view text, std::size_t& pos, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const std::size_t start = pos;
    const unsigned char lead = byte(start);
    if (lead < 0x80) {
        out = lead;
        ++pos;
        return true;
    }
    std::size_t extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos; // a stray continuation byte or a lead no sequence starts with
        return false;
    }
    // Stops at the first byte that is no continuation, so a cut sequence does not swallow the next
    // character: E2 82 41 fails with `pos` on 41.
    std::size_t end = start + 1;
    for (; end < text.size() && end <= start + extra && (byte(end) & 0xC0) == 0x80; ++end)
        code = (code << 6) | (byte(end) & 0x3F);
    pos = end;
    // `minimum` rejects overlong forms: C0 80 has the right length but decodes to 0, below 0x80.
    if (end != start + 1 + extra || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    out = code;
    return true;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void Append(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace engine::utf8
