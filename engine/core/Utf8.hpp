#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::utf8 {

/// What a malformed sequence stands for when text is shown or rewritten.
inline constexpr char32_t kReplacement = 0xFFFD;

/// Decodes the code point at `pos`. On a well-formed sequence (shortest form, no surrogate, at
/// most U+10FFFF) stores it in `out`, moves `pos` past it and returns true. Otherwise returns
/// false and moves `pos` past the broken sequence: its lead byte and the continuation bytes that
/// follow it, up to the length the lead announces (a stray byte alone). `pos` < text.size().
bool Decode(std::string_view text, std::size_t& pos, char32_t& out);

/// Appends `code` (at most U+10FFFF) as UTF-8.
void Append(char32_t code, std::string& out);

} // namespace engine::utf8
