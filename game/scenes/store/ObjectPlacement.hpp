#pragma once

namespace game {
struct StoreLayout;
}

namespace game::scene {

struct StoreHud;

/// Builds the furniture mover, "ObjectMover", with the HUD's pick-up, set-down and turn buttons,
/// and the placement area "Placement Area": the store floor, keeping the doorway clear. Walls,
/// furniture and the player block setting a unit down.
void BuildObjectMover(const StoreLayout& layout, const StoreHud& hud);

} // namespace game::scene
