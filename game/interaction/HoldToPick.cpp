#include "game/interaction/HoldToPick.hpp"

#include "engine/core/Time.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Image.hpp"

namespace game {

namespace {
// Fill gained frame by frame in float drifts a hair below the exact sum; a hold that has run its
// full time counts as complete.
constexpr float FillTolerance = 1e-4f;
} // namespace

void HoldToPick::OnEnable() {
    // Once a hold has completed the hint stays hidden for good.
    if (engine::GameObject* hint = arrow.get()) hint->SetActive(engine::Prefs::GetInt(HoldArrow, 0) != 1);
}

void HoldToPick::OnDisable() { isFilling = false; }

void HoldToPick::Update() {
    engine::Image* image = fillImage.get();
    if (!isFilling) {
        // Releasing early throws the progress away.
        if (image) image->SetFillAmount(0.0f);
        return;
    }
    if (!image) return;
    image->SetFillAmount(image->fillAmount() + fillSpeed * engine::Time::deltaTime());
    if (image->fillAmount() + FillTolerance >= maxFillAmount) {
        engine::Prefs::SetInt(HoldArrow, 1);
        if (engine::GameObject* hint = arrow.get()) hint->SetActive(false);
        onFillComplete.Invoke();
    }
}

void HoldToPick::OnPointerDown() { isFilling = true; }
void HoldToPick::OnPointerUp() { isFilling = false; }
void HoldToPick::OnPointerDown(engine::PointerEventData& /*eventData*/) { OnPointerDown(); }
void HoldToPick::OnPointerUp(engine::PointerEventData& /*eventData*/) { OnPointerUp(); }

} // namespace game
