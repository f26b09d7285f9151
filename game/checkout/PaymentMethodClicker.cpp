#include "game/checkout/PaymentMethodClicker.hpp"

#include "engine/core/Camera.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Physics.hpp"
#include "game/frontend/LoadingScript.hpp"

namespace game {

void PaymentMethodClicker::Update() {
    if (LoadingScript::ScreenIsUp()) return; // the loading screen takes every tap
    engine::Camera* camera = targetCamera.get();
    if (!camera || !camera->gameObject()->activeInHierarchy()) return;

    const bool touched = engine::Input::touchCount() > 0;
    const bool tapped = engine::Input::GetMouseButtonDown(0) ||
                        (touched && engine::Input::GetTouch(0).phase == engine::TouchPhase::Began);
    if (!tapped) return;
    const engine::Vector2 position = touched ? engine::Input::GetTouch(0).position : engine::Input::mousePosition();

    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(position), hit) || !hit.collider) return;
    if (hit.collider->gameObject() != gameObject()) return;
    gameObject()->SetActive(false);
    startCheckoutPayment.Invoke();
}

} // namespace game
