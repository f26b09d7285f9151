#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game {

/// The texts set from code (tutorial panels, instruction banner, product names) in the three
/// languages, built into the game so they work offline and from the first frame. A lookup
/// matches whole keys exactly (case and spaces count); an unknown key comes back unchanged.
class LocalizationManager {
public:
    /// English text of `key`; only the tutorial ids differ from their key.
    static std::string GetEnglishTranslation(std::string_view key);
    /// Arabic text of `key`, shaped for display on every call; an unknown key comes back unshaped.
    static std::string GetArabicTranslation(std::string_view key);
    /// Portuguese text of `key`.
    static std::string GetPortugueseTranslation(std::string_view key);

    /// By language index as the callers choose: 2 Portuguese, 1 Arabic, any other English.
    static std::string GetTranslation(std::string_view key, int languageIndex);

    /// Number of keys (69) and the key at `index` in table order, for tests and tools.
    static std::size_t KeyCount();
    static std::string_view KeyAt(std::size_t index);
    /// The Arabic text of `key` as stored (logical order, unshaped); empty when unknown.
    static std::string_view StoredArabic(std::string_view key);
};

} // namespace game
