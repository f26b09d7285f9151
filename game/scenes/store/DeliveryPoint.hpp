#pragma once

#include <vector>

namespace engine {
class Button;
class GameObject;
class Transform;
} // namespace engine

namespace game {
class AllProducts;
class DeliveryBox;
class PendingDelivery;
struct Catalogue;
struct StoreLayout;
} // namespace game

namespace game::scene {

struct DeliveryDisplay;

/// The delivery point outside, right of the door, and the pending deliveries that drop there.
struct DeliveryPoint {
    engine::GameObject* point = nullptr;        ///< "Delivery Point": its children are the drop points
    std::vector<engine::Transform*> drops;      ///< "Delivery Point/Drop1".., one box each
    std::vector<DeliveryBox*> templates;        ///< one per catalogue product, then the shelf-unit box
    PendingDelivery* deliveries = nullptr;      ///< on "PendingDelivery"
};

/// Builds the drop points on the pavement, a box template for every product (its items copied
/// from the product's item template) and one for a shelf unit (`shelfTemplate`), and the
/// pending deliveries wired to them, to the countdown display and to the `bank` button.
DeliveryPoint BuildDeliveryPoint(const StoreLayout& layout, const Catalogue& catalogue, const AllProducts& products,
                                 engine::GameObject* shelfTemplate, const DeliveryDisplay& display, engine::Button* bank);

} // namespace game::scene
