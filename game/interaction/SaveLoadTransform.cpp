#include "game/interaction/SaveLoadTransform.hpp"

#include "engine/core/Log.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "game/interaction/ObjectMover.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace game {

namespace {

bool Finite(float v) { return std::isfinite(v); }

/// True while the mover holds an object: its rotate-right button is up.
bool Holding() {
    // No mover, or a mover without the button, counts as not holding.
    const ObjectMover* mover = ObjectMover::Existing();
    const engine::Button* rotate = mover ? mover->rotateRightButton.get() : nullptr;
    return rotate && rotate->gameObject()->activeInHierarchy();
}

/// `at` moved to the nearest point of the mover's placement area; `at` itself without an area.
engine::Vector3 IntoPlacementArea(const engine::Vector3& at) {
    const ObjectMover* mover = ObjectMover::Existing();
    const engine::BoxCollider* area = mover ? mover->boundary.get() : nullptr;
    if (!area) return at;
    const engine::Bounds bounds = area->bounds();
    return glm::clamp(at, bounds.min(), bounds.max());
}

std::string Text(const engine::Vector3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%g, %g, %g)", v.x, v.y, v.z);
    return buffer;
}

} // namespace

void SaveLoadTransform::BuildKeys() {
    positionKey = name() + "_position";
    rotationKey = name() + "_rotation";
}

void SaveLoadTransform::Start() {
    BuildKeys();
    isPlaced = engine::Prefs::GetInt(PlacedKey(name()), 0) == 1;
    // The x entry stands for the whole set, as SaveTransform writes all seven floats together.
    if (engine::Prefs::HasKey(positionKey + "_x")) Restore();
}

void SaveLoadTransform::Restore() {
    const engine::Vector3 saved{engine::Prefs::GetFloat(positionKey + "_x"), engine::Prefs::GetFloat(positionKey + "_y"),
                                engine::Prefs::GetFloat(positionKey + "_z")};
    // Quaternion(w, x, y, z).
    engine::Quaternion rotation{engine::Prefs::GetFloat(rotationKey + "_w"), engine::Prefs::GetFloat(rotationKey + "_x"),
                                engine::Prefs::GetFloat(rotationKey + "_y"), engine::Prefs::GetFloat(rotationKey + "_z")};
    if (!Finite(saved.x) || !Finite(saved.y) || !Finite(saved.z)) {
        engine::Log::Error(name() + ": its saved position is not a number; it stays where the store puts it");
        return;
    }
    // Furniture is only ever set down inside the placement area; a place outside it is an edited
    // or damaged save, and would be saved again as it is at the next quit.
    const engine::Vector3 position = IntoPlacementArea(saved);
    if (position != saved)
        engine::Log::Error(name() + ": its saved position " + Text(saved) +
                           " is outside the store's placement area; it is put at " + Text(position) + ", inside it");
    const float length = std::sqrt(rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y +
                                   rotation.z * rotation.z);
    if (!Finite(length) || length < 1e-4f) {
        engine::Log::Error(name() + ": its saved rotation is not a rotation; it keeps its position and its own turn");
        transform()->SetPosition(position);
        return;
    }
    transform()->SetPositionAndRotation(position, rotation / length);
}

void SaveLoadTransform::OnApplicationQuit() {
    // The test is global: while anything is held, no object stores its transform here.
    if (Holding()) return;
    SaveTransform();
}

void SaveLoadTransform::OnDestroy() {
    if (engine::MeshRenderer* renderer = MeshRenderer.get())
        renderer->material.SetColor("_Color", {1.0f, 1.0f, 1.0f, 1.0f});
}

void SaveLoadTransform::Save() {
    engine::Prefs::SetInt(PlacedKey(name()), 1);
    isPlaced = true;
}

void SaveLoadTransform::SaveTransform() {
    WriteTransform();
    engine::Prefs::Save();
}

void SaveLoadTransform::WriteTransform() {
    if (positionKey.empty()) BuildKeys(); // set down before its first frame
    const engine::Vector3 p = transform()->position();
    const engine::Quaternion r = transform()->rotation();
    engine::Prefs::SetFloat(positionKey + "_x", p.x);
    engine::Prefs::SetFloat(positionKey + "_y", p.y);
    engine::Prefs::SetFloat(positionKey + "_z", p.z);
    engine::Prefs::SetFloat(rotationKey + "_x", r.x);
    engine::Prefs::SetFloat(rotationKey + "_y", r.y);
    engine::Prefs::SetFloat(rotationKey + "_z", r.z);
    engine::Prefs::SetFloat(rotationKey + "_w", r.w);
}

} // namespace game
