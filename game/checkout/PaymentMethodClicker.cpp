#include "game/checkout/PaymentMethodClicker.hpp"

#include "engine/core/Camera.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "game/frontend/LoadingScript.hpp"

#include <optional>

namespace game {

void PaymentMethodClicker::Update() {
    if (LoadingScript::ScreenIsUp()) return; // the loading screen takes every tap
    engine::Camera* camera = targetCamera.get();
    if (!camera || !camera->gameObject()->activeInHierarchy()) return;

    // A tap on a widget over the card or cash (a popup, the pause panel) is the widget's alone.
    const std::optional<engine::Vector2> position = engine::Input::worldPress();
    if (!position) return;

    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(*position), hit) || !hit.collider) return;
    if (hit.collider->gameObject() != gameObject()) return;
    gameObject()->SetActive(false);
    startCheckoutPayment.Invoke();
}

} // namespace game
