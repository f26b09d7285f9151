#pragma once

namespace engine {
class Transform;
}

namespace game {
struct StoreLayout;
}

namespace game::scene {

/// The street outside the glass front, built under `root`: the road with its markings, the kerb,
/// the neighbouring buildings on both sides and the row across the road. The pavement is bounded
/// by solid edges (the neighbours' fronts, railings at its ends and an unseen barrier along the
/// kerb), so the player cannot walk off it.
void BuildStreet(const StoreLayout& layout, engine::Transform* root);

} // namespace game::scene
