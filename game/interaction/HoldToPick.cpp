#include "game/interaction/HoldToPick.hpp"

namespace game {

void HoldToPick::OnEnable() {} // Not built yet.
void HoldToPick::OnDisable() {} // Not built yet.
void HoldToPick::Update() {} // Not built yet.
void HoldToPick::OnPointerDown() {} // Not built yet.
void HoldToPick::OnPointerUp() {} // Not built yet.
void HoldToPick::OnPointerDown(engine::PointerEventData& /*eventData*/) {} // Not built yet.
void HoldToPick::OnPointerUp(engine::PointerEventData& /*eventData*/) {} // Not built yet.

} // namespace game
