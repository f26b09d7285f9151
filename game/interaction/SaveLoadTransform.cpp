/*
 * Remembers an object's position and rotation between runs in the preferences, one float entry per
 * component, and puts them back in Start. The placed flag is a separate entry: Save writes only
 * the flag and SaveTransform only the transform, so a full set-down needs both. On quit the
 * transform is written even for an object that was never placed. Entries are found by object name,
 * so objects with the same name share them.
 */
#include "game/interaction/SaveLoadTransform.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "game/interaction/ObjectMover.hpp"

#include <cmath>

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
    const engine::Vector3 position{engine::Prefs::GetFloat(positionKey + "_x"), engine::Prefs::GetFloat(positionKey + "_y"),
                                   engine::Prefs::GetFloat(positionKey + "_z")};
    // Quaternion(w, x, y, z).
    engine::Quaternion rotation{engine::Prefs::GetFloat(rotationKey + "_w"), engine::Prefs::GetFloat(rotationKey + "_x"),
                                engine::Prefs::GetFloat(rotationKey + "_y"), engine::Prefs::GetFloat(rotationKey + "_z")};
    if (!Finite(position.x) || !Finite(position.y) || !Finite(position.z)) {
        engine::Log::Error(name() + ": its saved position is not a number; it stays where the store puts it");
        return;
    }
    const float length = std::sqrt(rotation.w * rotation.w + rotation.x * rotation.x + rotation.y * rotation.y +
                                   rotation.z * rotation.z);
    // A length near zero cannot be divided by below, and NaN or overflowing components fail the
    // finite check. A stored (2, 0, 0, 0) has length 2 and becomes the unit rotation (1, 0, 0, 0).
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
    engine::Prefs::Save();
}

} // namespace game
