#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "game/scenes/StoreContent.hpp"

#include <memory>
#include <string>

namespace engine {
class BoxCollider;
class MeshRenderer;
} // namespace engine

namespace game::scene {

/// An empty object at a local position and rotation (Euler degrees) under `parent`.
engine::GameObject* MakeNode(const std::string& name, engine::Transform* parent, engine::Vector3 position = {},
                             engine::Vector3 euler = {});
/// An object drawing `mesh` in `material`.
engine::GameObject* MakeSolid(const std::string& name, engine::Transform* parent,
                              std::shared_ptr<const engine::Mesh> mesh, const engine::Material& material,
                              engine::Vector3 position = {}, engine::Vector3 euler = {});
/// A lit box of one colour; with `solid` it also gets a box collider of its size.
engine::GameObject* MakeBlock(const std::string& name, engine::Transform* parent, engine::Vector3 size,
                              engine::Color color, engine::Vector3 position, bool solid = true,
                              engine::Vector3 euler = {});
/// Adds a box collider of `size` centred at `center` (local units).
engine::BoxCollider* AddBoxCollider(engine::GameObject* object, engine::Vector3 size, engine::Vector3 center = {});
/// A person's body the player bumps into (a walker, a customer): an upright capsule under
/// `person` on the ignore-ray layer, so the aim and taps go through it.
engine::GameObject* MakePersonBody(engine::Transform* person, float radius, float height);
/// The mesh of an item shape, `size` metres across (round shapes take x as their diameter).
std::shared_ptr<const engine::Mesh> ShapeMesh(ItemShape shape, engine::Vector3 size);
/// A simpler mesh of ShapeMesh's shape for when it looks small on screen; null for a plain box.
std::shared_ptr<const engine::Mesh> FarShapeMesh(ItemShape shape, engine::Vector3 size);
/// The outer size of an item shape's mesh.
engine::Vector3 ShapeExtent(ItemShape shape, engine::Vector3 size);
/// A colour shifted towards white (t > 0) or black (t < 0) by |t|.
engine::Color Tint(engine::Color color, float t);

/// Layer of the carried box, drawn only by the box camera.
inline constexpr int HeldBoxLayer = 13;
/// Layer of the tutorial's pointers: seen by the player's camera, left out by the checkout
/// camera, which would see the counter's pointer a metre before it across the customer.
inline constexpr int HintLayer = 14;
/// Layer the interaction ray and taps pass through (furniture bodies the player bumps into).
inline constexpr int IgnoreRaycastLayer = 2;

} // namespace game::scene
