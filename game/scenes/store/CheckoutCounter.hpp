#pragma once

namespace engine {
class Camera;
class GameObject;
class Transform;
} // namespace engine

namespace game {
class CheckoutHandler;
struct StoreLayout;
} // namespace game

namespace game::scene {

/// The checkout counter, "Checkout Counter": its body and top, the queue, the spots a served
/// customer's items are laid out on, the bag, the total display, the cash register that starts
/// serving, the checkout camera and the till's notes and coins ("Currency Pool").
struct CheckoutCounter {
    CheckoutHandler* counter = nullptr;
    engine::Camera* checkoutCamera = nullptr; ///< "Checkout Counter/Checkout Camera", inactive until serving
    engine::Transform* customerLook = nullptr; ///< what a queuing customer faces
    engine::GameObject* counterPointer = nullptr; ///< the tutorial's pointer over the register
};

/// Builds the counter of `layout`.
CheckoutCounter BuildCheckoutCounter(const StoreLayout& layout);

} // namespace game::scene
