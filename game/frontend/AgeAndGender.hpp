#pragma once

#include "engine/core/GameObject.hpp"

namespace engine {
class Dropdown;
class Slider;
class Text;
} // namespace engine

namespace game {

/// The panel that records the player's age and gender.
class AgeAndGender : public engine::Component {
public:
    engine::Ref<engine::Slider> ageSlider;
    engine::Ref<engine::Text> age;         ///< "17 Years"
    engine::Ref<engine::Dropdown> gender;  ///< the gender options

    FIELDS(ageSlider, age, gender)

    /// Switches the panel off unless the saved "AgeOK" is 1.
    void OnEnable() override;
    /// Shows the saved age (17 when none) and gender, and follows the slider and dropdown.
    void Start() override;

    /// Saves the dropdown's index as "CurrentUserGender".
    void SaveGender();
    /// Saves "UserAge" = 1 and "CurrentUserAge" = the slider value, then closes the panel.
    void SaveAge();

private:
    void ShowAge();
};

} // namespace game
