#include "game/localisation/SheetText.hpp"

#include "engine/platform/ArabicShaper.hpp"
#include "game/localisation/CurrentLanguage.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/LocalizationManager.hpp"

namespace game {

std::string SheetText::Logical(std::string_view key) {
    const CurrentLanguage language = SavedLanguage();
    if (language == CurrentLanguage::English) return std::string(key);
    const auto column = static_cast<std::size_t>(language);
    if (const Localization* manager = Localization::Instance(); manager && manager->sheetParsed())
        if (const TranslationRow* row = manager->terms.FindTerm(key))
            if (column < row->size() && (*row)[column] && !(*row)[column]->empty()) return *(*row)[column];
    if (language == CurrentLanguage::Arabic) {
        const std::string_view stored = LocalizationManager::StoredArabic(key);
        return std::string(stored.empty() ? key : stored);
    }
    if (language == CurrentLanguage::Portuguese) return LocalizationManager::GetPortugueseTranslation(key);
    return std::string(key);
}

std::string SheetText::Show(std::string_view key, std::initializer_list<std::string> values) {
    const std::string pattern = Logical(key);
    // One pass, so a value that holds a mark itself stays as it is.
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
            pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < values.size()) {
                text += values.begin()[index];
                i += 2;
                continue;
            }
        }
        text += pattern[i];
    }
    return SavedLanguage() == CurrentLanguage::Arabic ? engine::ArabicShaper::Shape(text) : text;
}

} // namespace game
