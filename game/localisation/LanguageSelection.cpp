/*
 * Drives the language panel: a choice is saved, applied to the texts, marked by its highlight and
 * recorded under a second key. That key, not the language value, tells Start that a choice was
 * made, since the language reads 0 (English) by default.
 */
#include "game/localisation/LanguageSelection.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/Localization.hpp"

namespace game {

void LanguageSelection::Start() {
    if (!canCheck && engine::Prefs::HasKey(LanguageSelected)) gameObject()->SetActive(false);
    SetHighlight(static_cast<int>(SavedLanguage()));
}

void LanguageSelection::SetHighlight(int index) {
    // All are cleared first, so an index without a highlight leaves none lit.
    for (const auto& highlight : highlights)
        if (highlight) highlight->SetActive(false);
    if (index < 0 || index >= static_cast<int>(highlights.size()) || !highlights[static_cast<std::size_t>(index)]) {
        engine::Log::Error(name() + ": no highlight for language index " + std::to_string(index) + ".");
        return;
    }
    highlights[static_cast<std::size_t>(index)]->SetActive(true);
}

void LanguageSelection::SelectLanguage(int index) {
    engine::Log::Info("Dropdown value changed to: " + std::to_string(index));
    // LocalizeAll's pictures read the saved value, so this must come first.
    engine::Prefs::SetInt(SharedPref::myLanguage, index);
    if (Localization* manager = Localization::Instance()) manager->LocalizeAll(SavedLanguage());
    else engine::Log::Error("No localisation manager is running; the texts change at the next scene load.");
    SetHighlight(index);
    engine::Prefs::SetInt(LanguageSelected, 1);
}

} // namespace game
