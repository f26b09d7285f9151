#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace game {

/// A panel of language buttons (wired in the scene to SelectLanguage with 0, 1 and 2), each
/// with a highlight object that marks the chosen language.
class LanguageSelection : public engine::Component {
public:
    static constexpr const char* LanguageSelected = "LanguageSelected";

    std::vector<engine::Ref<engine::GameObject>> highlights; ///< one per language index
    bool canCheck = false; ///< false: the panel hides itself once a language was chosen before
    FIELDS(highlights, canCheck)

    void Start() override;

    /// Saves `index` as the language, shows every text in it and marks its button.
    void SelectLanguage(int index);
    /// Shows only highlights[index].
    void SetHighlight(int index);
};

} // namespace game
