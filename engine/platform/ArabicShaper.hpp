#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Display form of Arabic text, for labels drawn glyph by glyph from left to right.
class ArabicShaper {
public:
    /// Logical-order UTF-8 in, display UTF-8 out. Each line that holds Arabic letters gets
    /// presentation forms (with the lam-alef ligatures) in visual order, loses its vowel marks and
    /// shows 0-9 as Arabic-Indic digits; other lines, and lines already holding presentation
    /// forms, come back byte for byte, so shaping twice changes nothing. Line breaks and line
    /// order are kept. "رف 12" -> "١٢ " U+FED1 U+FEAD.
    static std::string Shape(std::string_view utf8);

    /// True when the text holds at least one Arabic letter (presentation forms do not count).
    static bool ContainsArabicLetters(std::string_view utf8);
};

} // namespace engine
