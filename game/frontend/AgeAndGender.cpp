#include "game/frontend/AgeAndGender.hpp"

#include "engine/platform/Prefs.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/SheetText.hpp"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr const char* AgeOK = "AgeOK";

} // namespace

void AgeAndGender::OnEnable() {
    if (engine::Prefs::GetInt(AgeOK, 0) != 1) gameObject()->SetActive(false);
}

void AgeAndGender::Start() {
    if (engine::Slider* slider = ageSlider.get()) {
        float saved = engine::Prefs::GetFloat(SharedPref::CurrentUserAge, 17.0f);
        // The saved age counts only once SaveAge has set its flag; without it, or with a NaN or
        // infinite value, the slider starts at 17.
        if (engine::Prefs::GetInt(SharedPref::UserAge, 0) != 1 || !std::isfinite(saved)) saved = 17.0f;
        slider->SetValueWithoutNotify(saved);
        slider->onValueChanged.AddListener([this](float) { ShowAge(); });
    }
    if (engine::Dropdown* options = gender.get()) {
        options->SetValueWithoutNotify(engine::Prefs::GetInt(SharedPref::CurrentUserGender, 0));
        options->onValueChanged.AddListener([this](int) { SaveGender(); });
    }
    // The slider was set without notifying, so the label needs this first update.
    ShowAge();
}

void AgeAndGender::ShowAge() {
    engine::Slider* slider = ageSlider.get();
    engine::Text* label = age.get();
    if (!slider || !label) return;
    const float value = slider->value();
    const float whole = std::round(value);
    label->text = SheetText::Show("{0} Years",
                                  {value == whole ? std::to_string(static_cast<long long>(whole)) : std::to_string(value)});
}

void AgeAndGender::SaveGender() {
    if (engine::Dropdown* options = gender.get()) engine::Prefs::SetInt(SharedPref::CurrentUserGender, options->value());
}

void AgeAndGender::SaveAge() {
    engine::Prefs::SetInt(SharedPref::UserAge, 1);
    if (engine::Slider* slider = ageSlider.get()) engine::Prefs::SetFloat(SharedPref::CurrentUserAge, slider->value());
    gameObject()->SetActive(false);
}

} // namespace game
