#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace game {

/// Texts that code writes (a counter's caption with its number, a message built with a price),
/// in the saved language: the key is the English text, as on the translation sheet.
class SheetText {
public:
    /// `key` in the saved language in logical order: the parsed sheet's cell, else the built-in
    /// table's text (product names), else the key itself.
    static std::string Logical(std::string_view key);
    /// `key` in the saved language with "{0}", "{1}", ... replaced by `values` in turn, shaped
    /// for display when the language is Arabic (the numbers shaped with the words, so they
    /// take their right-to-left places).
    static std::string Show(std::string_view key, std::initializer_list<std::string> values = {});
};

} // namespace game
