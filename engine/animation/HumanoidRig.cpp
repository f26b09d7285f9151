/*
 * Turns a motion and a time into bone rotations and puts them on a character's transforms. Bind
 * looks the bones up by name and records their rest rotations and the rest position of the hips.
 * Evaluate builds a pose of offsets from that rest without touching a bone, and Blend mixes two
 * such poses. Apply lays a pose over the recorded rest, binding first if that has not happened
 * yet. CreateSkeleton makes transforms under the same names that Bind searches for.
 */
#include "engine/animation/HumanoidRig.hpp"

#include "engine/core/Log.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace engine {

namespace {

// Indexed by the value of HumanoidBone, so the order here must match the enum.
constexpr std::array<std::string_view, HumanoidBoneCount> BoneNames = {
    "Hips", "Spine", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg",
};

// Depth first: a child is tested before its own subtree, and the root itself is never a match. If
// a name occurs twice, the first one met on this walk wins.
Transform* FindDescendant(Transform* root, std::string_view name) {
    for (Transform* child : root->children()) {
        if (child->gameObject()->name == name) return child;
        if (Transform* found = FindDescendant(child, name)) return found;
    }
    return nullptr;
}

Quaternion AboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), math::Right); }
Quaternion AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), math::Up); }
Quaternion AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), math::Forward); }

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;

} // namespace

HumanoidPose HumanoidPose::Blend(const HumanoidPose& from, const HumanoidPose& to, float weight) {
    if (weight <= 0.0f) return from;
    if (weight >= 1.0f) return to;
    HumanoidPose out;
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        Quaternion target = to.rotation[i];
        // A quaternion and its negation are the same rotation. Choosing the sign nearer to the
        // start makes the blend turn the short way round.
        if (glm::dot(from.rotation[i], target) < 0.0f) target = -target;
        out.rotation[i] = glm::normalize(glm::slerp(from.rotation[i], target, weight));
    }
    out.hipsOffset = from.hipsOffset + (to.hipsOffset - from.hipsOffset) * weight;
    return out;
}

std::string_view HumanoidRig::BoneName(HumanoidBone bone) { return BoneNames[static_cast<int>(bone)]; }

int HumanoidRig::Bind() {
    int found = 0;
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        Transform* t = FindDescendant(transform(), BoneNames[i]);
        // The rest pose is recorded only when the bone differs from the one already bound. A
        // second Bind in the middle of a motion would otherwise take the current posed rotation
        // for the rest.
        if (t && t != bones_[i].get()) {
            restRotation_[i] = t->localRotation();
            if (i == static_cast<int>(HumanoidBone::Hips)) restHipsPosition_ = t->localPosition();
        }
        bones_[i] = t;
        if (t) ++found;
    }
    if (found == 0 && !bound_)
        Log::Warning("HumanoidRig on '" + name() + "' found none of its bones (Hips, Spine, Head, LeftArm, RightArm, "
                     "LeftLeg, RightLeg); it poses nothing");
    // Set even when no bone was found, so that Apply does not search the hierarchy again on each
    // call and the warning is not repeated.
    bound_ = true;
    return found;
}

HumanoidPose HumanoidRig::Evaluate(Motion motion, float seconds) const {
    HumanoidPose pose;
    if (motion == Motion::Rest) return pose;

    using B = HumanoidBone;
    // With the default 1.8 steps per second the phase runs through 0.9 cycles a second, so the
    // left leg leads again about every 1.11 seconds. Each arm swings against the leg on its own
    // side.
    if (motion == Motion::Walk) {
        // One cycle is two footfalls; the left leg leads on the first.
        const float phase = TwoPi * seconds * stepsPerSecond * 0.5f;
        const float s = std::sin(phase);
        pose[B::LeftLeg] = AboutX(-strideDegrees * s);
        pose[B::RightLeg] = AboutX(strideDegrees * s);
        pose[B::LeftArm] = AboutX(armSwingDegrees * s) * AboutZ(-4.0f);
        pose[B::RightArm] = AboutX(-armSwingDegrees * s) * AboutZ(4.0f);
        pose[B::Spine] = AboutY(4.0f * s) * AboutX(3.0f);
        pose[B::Head] = AboutY(-3.0f * s);
        pose.hipsOffset = Vector3(0.0f, -bobHeight * std::abs(s), 0.0f); // lowest with the legs spread
        return pose;
    }

    // Standing: a slow breath through the spine, arms a little away from the body.
    const float breath = breathSeconds > 0.0f ? std::sin(TwoPi * seconds / breathSeconds) : 0.0f;
    pose[B::Spine] = AboutX(-breathDegrees * breath);
    pose[B::Head] = AboutX(0.5f * breathDegrees * breath);
    pose[B::LeftArm] = AboutZ(-(3.0f + breath));
    pose[B::RightArm] = AboutZ(3.0f + breath);
    pose.hipsOffset = Vector3(0.0f, 0.004f * breath, 0.0f);
    // Replaces the right arm set above rather than adding to it. The breath lies in [-1, 1], so
    // the default lift of 80 degrees drifts between 79 and 81.
    if (motion == Motion::HoldOut) pose[B::RightArm] = AboutX(-(holdOutDegrees + breath));
    return pose;
}

void HumanoidRig::Apply(const HumanoidPose& pose) {
    if (!bound_) Bind();
    for (int i = 0; i < HumanoidBoneCount; ++i) {
        Transform* t = bones_[i].get();
        if (!t) continue;
        // Written from the recorded rest each time, not from the current rotation, so repeated
        // calls do not add up.
        t->SetLocalRotation(restRotation_[i] * pose.rotation[i]);
        if (i == static_cast<int>(HumanoidBone::Hips)) t->SetLocalPosition(restHipsPosition_ + pose.hipsOffset);
    }
}

Transform* HumanoidRig::CreateSkeleton(Transform* parent, float height) {
    auto make = [](const char* boneName, Transform* under, Vector3 at) {
        Transform* t = GameObject::Create(boneName, under)->transform();
        t->SetLocalPosition(at);
        return t;
    };
    const float h = height;
    // Positions are local to the parent bone, so heights add up along the chain. For 1.8 m the
    // hips are at 0.954, the spine 0.09 above them and the head 0.576 above that, at 1.62.
    Transform* hips = make("Hips", parent, {0.0f, 0.53f * h, 0.0f});
    Transform* spine = make("Spine", hips, {0.0f, 0.05f * h, 0.0f});
    make("Head", spine, {0.0f, 0.32f * h, 0.0f});
    make("LeftArm", spine, {-0.12f * h, 0.28f * h, 0.0f});
    make("RightArm", spine, {0.12f * h, 0.28f * h, 0.0f});
    make("LeftLeg", hips, {-0.06f * h, 0.0f, 0.0f});
    make("RightLeg", hips, {0.06f * h, 0.0f, 0.0f});
    return hips;
}

} // namespace engine
