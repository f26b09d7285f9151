#include "game/scenes/Primitives.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/render/MeshRenderer.hpp"

#include <algorithm>

namespace game::scene {

using engine::GameObject;
using engine::Vector3;

GameObject* MakeNode(const std::string& name, engine::Transform* parent, Vector3 position, Vector3 euler) {
    GameObject* node = GameObject::Create(name, parent);
    node->transform()->SetLocalPosition(position);
    if (euler != Vector3(0.0f)) node->transform()->SetLocalEulerAngles(euler);
    return node;
}

GameObject* MakeSolid(const std::string& name, engine::Transform* parent, std::shared_ptr<const engine::Mesh> mesh,
                      const engine::Material& material, Vector3 position, Vector3 euler) {
    GameObject* solid = MakeNode(name, parent, position, euler);
    solid->AddComponent<engine::MeshRenderer>()->Set(std::move(mesh), material);
    return solid;
}

GameObject* MakeBlock(const std::string& name, engine::Transform* parent, Vector3 size, engine::Color color,
                      Vector3 position, bool solid, Vector3 euler) {
    GameObject* block = MakeSolid(name, parent, engine::Mesh::Box(size), engine::Material::Colored(color), position, euler);
    if (solid) AddBoxCollider(block, size);
    return block;
}

GameObject* MakePersonBody(engine::Transform* person, float radius, float height) {
    GameObject* body = GameObject::Create("Person Body", person);
    body->layer = IgnoreRaycastLayer;
    auto* capsule = body->AddComponent<engine::CapsuleCollider>();
    capsule->radius = radius;
    capsule->height = height;
    capsule->center = {0.0f, height * 0.5f, 0.0f};
    return body;
}

engine::BoxCollider* AddBoxCollider(GameObject* object, Vector3 size, Vector3 center) {
    auto* collider = object->AddComponent<engine::BoxCollider>();
    collider->size = size;
    collider->center = center;
    return collider;
}

std::shared_ptr<const engine::Mesh> ShapeMesh(ItemShape shape, Vector3 size) {
    const float radius = size.x * 0.5f;
    switch (shape) {
    case ItemShape::Box: return engine::Mesh::Box(size);
    case ItemShape::RoundedBox:
        // Two segments a rounded edge: an item's corner is a few centimetres round, so a third
        // moves its outline by under a pixel even held up close.
        return engine::Mesh::RoundedBox(size, 0.25f * std::min({size.x, size.y, size.z}), 2);
    case ItemShape::Cylinder: return engine::Mesh::Cylinder(radius, size.y, 16);
    case ItemShape::Sphere: return engine::Mesh::Sphere(radius, 12);
    case ItemShape::Capsule: return engine::Mesh::Capsule(radius, std::max(size.y, size.x), 10);
    }
    return engine::Mesh::Box(size);
}

std::shared_ptr<const engine::Mesh> FarShapeMesh(ItemShape shape, Vector3 size) {
    const float radius = size.x * 0.5f;
    switch (shape) {
    // Under ten pixels across a rounded corner is a pixel or two: the plain box, 12 triangles
    // instead of 108, and round things with as few sides as still read round.
    case ItemShape::Box: return nullptr; // as simple as it gets
    case ItemShape::RoundedBox: return engine::Mesh::Box(size);
    case ItemShape::Cylinder: return engine::Mesh::Cylinder(radius, size.y, 6);
    case ItemShape::Sphere: return engine::Mesh::Sphere(radius, 6);
    case ItemShape::Capsule: return engine::Mesh::Capsule(radius, std::max(size.y, size.x), 4);
    }
    return nullptr;
}

Vector3 ShapeExtent(ItemShape shape, Vector3 size) {
    switch (shape) {
    case ItemShape::Box:
    case ItemShape::RoundedBox: return size;
    // Round shapes ignore z, as their meshes do: {0.3, 0.5, 0.9} becomes {0.3, 0.5, 0.3}.
    case ItemShape::Cylinder: return {size.x, size.y, size.x};
    case ItemShape::Sphere: return Vector3(size.x);
    case ItemShape::Capsule: return {size.x, std::max(size.y, size.x), size.x};
    }
    return size;
}

engine::Color Tint(engine::Color color, float t) {
    const engine::Color target = t > 0.0f ? engine::Color(1.0f) : engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
    // The strength is |t| capped at 1. A channel of 0.4 becomes 0.7 for t = 0.5 and 0.2 for t =
    // -0.5. For t = 0 the target is black but the strength is 0, so nothing changes.
    const float k = std::clamp(t > 0.0f ? t : -t, 0.0f, 1.0f);
    engine::Color mixed = color + (target - color) * k;
    // Both targets are opaque, so the mix would make a translucent colour more solid; its own
    // alpha is put back.
    mixed.a = color.a;
    return mixed;
}

} // namespace game::scene
