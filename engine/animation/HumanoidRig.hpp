#pragma once

#include "engine/animation/AnimatorController.hpp"
#include "engine/core/GameObject.hpp"

#include <array>
#include <string>
#include <string_view>

namespace engine {

enum class HumanoidBone { Hips, Spine, Head, LeftArm, RightArm, LeftLeg, RightLeg };
inline constexpr int HumanoidBoneCount = 7;

/// Offsets from the rest pose: a rotation per bone (local, applied after the
/// rest rotation) and a shift of the hips in their parent's space.
struct HumanoidPose {
    std::array<Quaternion, HumanoidBoneCount> rotation;
    Vector3 hipsOffset{0.0f};

    HumanoidPose() { rotation.fill(Quaternion(1.0f, 0.0f, 0.0f, 0.0f)); }
    Quaternion& operator[](HumanoidBone bone) { return rotation[static_cast<int>(bone)]; }
    const Quaternion& operator[](HumanoidBone bone) const { return rotation[static_cast<int>(bone)]; }
    /// `from` at weight 0, `to` at weight 1.
    static HumanoidPose Blend(const HumanoidPose& from, const HumanoidPose& to, float weight);
};

/// The bones of a character built from primitives: child transforms named
/// "Hips", "Spine", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg"
/// anywhere under this object. An Animator whose avatar equals `avatar` poses
/// them every LateUpdate. Limbs hang from their joint: rotating a leg or arm
/// about its local X axis swings it forwards and back.
class HumanoidRig : public Component {
public:
    std::string avatar;           ///< id an Animator's avatar selects this rig by
    float strideDegrees = 28.0f;  ///< leg swing each way in the walk
    float armSwingDegrees = 18.0f;
    float stepsPerSecond = 1.8f;  ///< footfalls per second at speed 1 (two per cycle)
    float bobHeight = 0.03f;      ///< metres the hips drop between footfalls
    float breathDegrees = 1.5f;   ///< spine pitch of a breath when standing
    float breathSeconds = 3.2f;
    float holdOutDegrees = 80.0f; ///< right arm lift when holding something out
    FIELDS(avatar, strideDegrees, armSwingDegrees, stepsPerSecond, bobHeight, breathDegrees, breathSeconds,
           holdOutDegrees)

    HumanoidRig() { restRotation_.fill(Quaternion(1.0f, 0.0f, 0.0f, 0.0f)); }

    static std::string_view BoneName(HumanoidBone bone);

    /// Finds the bones by name and records the rest pose of newly found ones.
    /// Returns how many of the seven were found (a warning when none).
    int Bind();
    /// The bound bone, or null (missing, destroyed, or not bound yet).
    Transform* bone(HumanoidBone bone) const { return bones_[static_cast<int>(bone)].get(); }
    Quaternion restRotation(HumanoidBone bone) const { return restRotation_[static_cast<int>(bone)]; }

    /// The pose of `motion` after `seconds` in it. Pure: the same input gives the same pose.
    HumanoidPose Evaluate(Motion motion, float seconds) const;
    /// Sets the bones to rest pose plus `pose`.
    void Apply(const HumanoidPose& pose);
    /// Puts every bone back in its rest pose.
    void ResetPose() { Apply(HumanoidPose{}); }

    /// Builds the named bone transforms of a `height`-metre figure under
    /// `parent` (the hips at 0.53 of the height) and returns the hips. Scene
    /// builders hang primitive meshes under the bones.
    static Transform* CreateSkeleton(Transform* parent, float height = 1.8f);

private:
    bool bound_ = false;
    std::array<Ref<Transform>, HumanoidBoneCount> bones_;
    std::array<Quaternion, HumanoidBoneCount> restRotation_;
    Vector3 restHipsPosition_{0.0f};
};

} // namespace engine
