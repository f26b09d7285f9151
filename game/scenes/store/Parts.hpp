#pragma once

#include "engine/core/Math.hpp"
#include "game/scenes/Primitives.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
class WorldText;
} // namespace engine

namespace game {
class SimpleInteractableObj;
}

namespace game::scene {

// What the store's builders share: the colours of its fittings and the small pieces every kind
// of furniture is made with.

inline const engine::Color MetalColor{0.42f, 0.44f, 0.48f, 1.0f};
inline const engine::Color WoodColor{0.55f, 0.36f, 0.2f, 1.0f};

/// Culling mask of the world's cameras: everything but the carried box.
inline constexpr std::uint32_t AllButHeldBox = ~(1u << HeldBoxLayer);

/// Furniture the player bumps into but looks and taps through: on the ignore-ray layer, so the
/// shelves and things inside stay reachable by the interaction ray.
engine::GameObject* MakeBody(engine::Transform* parent, engine::Vector3 size, engine::Vector3 centre);

/// A text in the world under `parent`; `facingFront` turns it to read from the store's front (-Z).
engine::WorldText* MakeWorldText(const std::string& name, engine::Transform* parent, engine::Vector3 position,
                                 const std::string& text, float fontSize, engine::Color color, bool facingFront);

/// A pulsing marker above something the tutorial points at; hidden until its stage. It stands
/// over the first shown one of `marks` and clear of it (PointerPlacement), else at `position`.
engine::GameObject* MakePointer(const std::string& name, engine::Transform* parent, engine::Vector3 position,
                                const std::vector<engine::GameObject*>& marks = {});

/// A generic interactable: shows `instruction` while aimed at, and the hand button runs its
/// interact event; with `hidesControls` that press also hides the on-screen controls.
SimpleInteractableObj* MakeInteractable(engine::GameObject* object, const std::string& instruction,
                                        bool hidesControls);

} // namespace game::scene
