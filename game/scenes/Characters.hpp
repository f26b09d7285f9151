#pragma once

#include "game/scenes/StoreContent.hpp"

#include <vector>

namespace engine {
class Camera;
class Transform;
} // namespace engine

namespace game {

class CheckoutHandler;
class Customer;

namespace scene {

/// What every customer of the store is wired to.
struct CustomerWiring {
    CheckoutHandler* counter = nullptr;       ///< the card and cash start the counter's payment
    engine::Camera* checkoutCamera = nullptr; ///< taps on the card and cash are cast through it
    engine::Transform* look = nullptr;        ///< what a queuing customer faces
};

/// Customer number `index` (0-based) of the store: an inactive, idle character named
/// "Customer" + (index + 1) standing at its start on the pavement, with `layout.looksPerCustomer`
/// looks ("Look1", ...) built from primitives on a humanoid rig, each with its bag, hand point,
/// card and cash; a nav mesh agent and an animator with "Walk", "Idle" and "Give Card".
Customer* BuildCustomer(int index, engine::Transform* parent, const StoreLayout& layout, const CustomerWiring& wiring);

/// The store's `layout.customers` customers, in order, under an object "Customers".
std::vector<Customer*> BuildCustomers(const StoreLayout& layout, const CustomerWiring& wiring);

} // namespace scene
} // namespace game
