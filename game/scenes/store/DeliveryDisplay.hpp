#pragma once

#include <vector>

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace game::scene {

/// The delivery countdown on the store's screen: shown while a delivery counts down, with the
/// two ways to end it at once. Everything sits under "HUD/Delivery Display".
struct DeliveryDisplay {
    engine::GameObject* display = nullptr; ///< "Delivery Display", inactive until a countdown runs
    engine::Text* time = nullptr;          ///< "Time Text": "Next Delivery in: 1m 5s"
    engine::Text* lightPrice = nullptr;    ///< "Speed Up Button/Price": the light it costs
    engine::GameObject* x1 = nullptr;      ///< speed indicators
    engine::GameObject* x3 = nullptr;
    engine::Button* speedUpLight = nullptr; ///< "Speed Up Button": pays light
    engine::Button* watchAd = nullptr;      ///< "Watch Ad Button": a rewarded ad instead
};

/// Builds the display under the HUD canvas `hudRoot`, inactive. It steps aside while one of
/// `panelsOver` is open (the payment panels, which lie where it stands).
DeliveryDisplay BuildDeliveryDisplay(engine::Transform* hudRoot, const std::vector<engine::GameObject*>& panelsOver = {});

} // namespace game::scene
