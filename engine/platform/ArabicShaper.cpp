#include "engine/platform/ArabicShaper.hpp"

#include "engine/core/Utf8.hpp"

#include <fribidi/fribidi.h>

#include <cstddef>
#include <vector>

namespace engine {
namespace {

constexpr char32_t kLigatureFill = 0xFEFF; // FriBidi leaves this where a lam-alef pair became one glyph

/// Decodes UTF-8; each malformed or truncated sequence becomes one U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        char32_t code;
        out.push_back(utf8::Decode(text, i, code) ? code : utf8::kReplacement);
    }
}

/// Base Arabic letters of the Arabic, Arabic Supplement and Extended-A blocks.
bool IsArabicLetter(char32_t c) {
    return (c >= 0x0620 && c <= 0x064A && c != 0x0640) || c == 0x066E || c == 0x066F ||
           (c >= 0x0671 && c <= 0x06D3) || c == 0x06D5 || c == 0x06EE || c == 0x06EF ||
           (c >= 0x06FA && c <= 0x06FC) || c == 0x06FF || (c >= 0x0750 && c <= 0x077F) ||
           (c >= 0x08A0 && c <= 0x08C9);
}

/// Vowel marks and other Quranic annotation marks, which the display drops.
bool IsArabicMark(char32_t c) {
    return (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) || (c >= 0x08CA && c <= 0x08E1) || (c >= 0x08E3 && c <= 0x08FF);
}

/// Arabic Presentation Forms-A and -B: what shaping produces.
bool IsPresentationForm(char32_t c) {
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
}

bool HasArabicLetter(const char32_t* begin, const char32_t* end) {
    for (const char32_t* p = begin; p != end; ++p) {
        if (IsArabicLetter(*p)) return true;
    }
    return false;
}

/// A line is shaped when it holds Arabic letters and no presentation forms. A line that already
/// holds presentation forms was shaped before (a caption shaped again, say); shaping it once
/// more would reverse it, and letters without presentation forms would keep it looking unshaped.
bool NeedsShaping(const char32_t* begin, const char32_t* end) {
    bool letter = false;
    for (const char32_t* p = begin; p != end; ++p) {
        if (IsPresentationForm(*p)) return false;
        letter = letter || IsArabicLetter(*p);
    }
    return letter;
}

struct Buffers {
    std::vector<char32_t> text;
    std::vector<FriBidiChar> logical;
    std::vector<FriBidiChar> visual;
};

/// Shapes one line that holds Arabic letters and appends it to `out`.
void ShapeLine(const char32_t* begin, const char32_t* end, Buffers& buffers, std::string& out) {
    auto& logical = buffers.logical;
    logical.clear();
    for (const char32_t* p = begin; p != end; ++p) {
        const char32_t c = *p;
        if (IsArabicMark(c)) continue; // marks are transparent to joining, so dropping them first is safe
        logical.push_back(c >= U'0' && c <= U'9' ? 0x0660 + (c - U'0') : c);
    }
    auto& visual = buffers.visual;
    visual.assign(logical.size(), 0);
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    const bool shaped = !logical.empty() &&
        fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &direction,
                        visual.data(), nullptr, nullptr, nullptr) != 0;
    const auto& result = shaped ? visual : logical; // FriBidi fails only when out of memory
    for (FriBidiChar c : result) {
        if (c == kLigatureFill) continue;
        // Hamza never joins, so FriBidi leaves it as it is; its isolated form keeps the line
        // made of presentation forms only.
        utf8::Append(c == 0x0621 ? 0xFE80 : c, out);
    }
}

} // namespace

bool ArabicShaper::ContainsArabicLetters(std::string_view utf8) {
    std::vector<char32_t> text;
    DecodeUtf8(utf8, text);
    return HasArabicLetter(text.data(), text.data() + text.size());
}

std::string ArabicShaper::Shape(std::string_view utf8) {
    thread_local Buffers buffers;
    DecodeUtf8(utf8, buffers.text);
    if (!HasArabicLetter(buffers.text.data(), buffers.text.data() + buffers.text.size())) return std::string(utf8);

    // Lines are shaped on their own so a line break never moves text between lines. A line that
    // needs no shaping is copied byte for byte; a carriage return stays at its line's end.
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 2);
    std::size_t lineBegin = 0;
    while (true) {
        const std::size_t newline = utf8.find('\n', lineBegin);
        const std::size_t lineEnd = newline == std::string_view::npos ? utf8.size() : newline;
        std::string_view line = utf8.substr(lineBegin, lineEnd - lineBegin);
        const bool carriageReturn = !line.empty() && line.back() == '\r';
        if (carriageReturn) line.remove_suffix(1);
        DecodeUtf8(line, buffers.text);
        const char32_t* begin = buffers.text.data();
        const char32_t* end = begin + buffers.text.size();
        if (NeedsShaping(begin, end)) ShapeLine(begin, end, buffers, out);
        else out += line;
        if (carriageReturn) out += '\r';
        if (newline == std::string_view::npos) break;
        out += '\n';
        lineBegin = newline + 1;
    }
    return out;
}

} // namespace engine
