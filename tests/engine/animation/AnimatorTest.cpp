/*
 * Runs an Animator frame by frame and checks its states, its parameters, its warnings and the bone
 * rotations it leaves on humanoid rigs. The fixture gives one character two rigs with separate
 * skeletons, and the animator's avatar name selects the one to pose. Play changes the state at
 * once, while a bool set with SetBool takes effect only when the next frame follows the
 * transitions. Poses too are written during frames, so the tests run the engine before they read
 * bones.
 */
#include "engine/animation/Animator.hpp"
#include "engine/animation/HumanoidRig.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

/// The direction a limb points in its parent's space (limbs hang along -Y at rest).
Vector3 LimbDirection(const HumanoidRig& rig, HumanoidBone bone) {
    return rig.bone(bone)->localRotation() * Vector3(0.0f, -1.0f, 0.0f);
}

// The angle has no direction: a swing forward and one back give the same value. Use LimbDirection
// where the side matters.
float DegreesFromRest(const HumanoidRig& rig, HumanoidBone bone) {
    return math::Angle(rig.bone(bone)->localRotation(), rig.restRotation(bone));
}

/// A character with two looks, each a rig with its own skeleton, as customers are built.
class AnimatorFixture : public ::testing::Test {
protected:
    // Members are initialised in this order, and the later ones depend on it: the engine comes
    // before the objects, and the character before the animator and the looks attached to it.
    Engine engine;
    LogCapture log;
    GameObject* character = GameObject::Create("Customer");
    Animator* animator = character->AddComponent<Animator>();
    HumanoidRig* lookA = AddLook("LookA");
    HumanoidRig* lookB = AddLook("LookB");

    HumanoidRig* AddLook(const char* id) {
        GameObject* look = GameObject::Create(id, character->transform());
        auto* rig = look->AddComponent<HumanoidRig>();
        // The name by which an animator's avatar finds this rig.
        rig->avatar = id;
        // The bones must exist before Bind, which looks them up.
        HumanoidRig::CreateSkeleton(look->transform());
        rig->Bind();
        return rig;
    }
    void Seconds(double s) { engine.RunFor(s); }
};

// --- States and parameters ------------------------------------------------------------------

TEST_F(AnimatorFixture, PlaysNamedStatesAndRefusesUnknownOnes) {
    EXPECT_EQ(animator->currentState(), "Idle");
    animator->Play("Walk");
    EXPECT_TRUE(animator->IsInState("Walk"));
    Seconds(0.5);
    const float walked = animator->stateTime();
    EXPECT_NEAR(walked, 0.5f, 0.02f);
    animator->Play("Walk"); // the current state again: carries on
    // Equal without a margin, because no frame has run since the value was read.
    EXPECT_EQ(animator->stateTime(), walked);
    animator->Play("Give Card");
    EXPECT_EQ(animator->stateTime(), 0.0f);

    animator->Play("Dance");
    animator->Play("Dance");
    // An unknown name leaves the current state playing.
    EXPECT_EQ(animator->currentState(), "Give Card");
    EXPECT_EQ(log.Count("Animator on 'Customer' has no state 'Dance'"), 1u); // once, not every call
}

TEST_F(AnimatorFixture, BoolsDriveTransitionsAsTheControllerSays) {
    // Either of the two bools leads to Walk, and both must be off to go back to Idle.
    animator->controller = AnimatorController::Humanoid({"walk", "isWalking"});
    EXPECT_FALSE(animator->GetBool("walk"));
    animator->SetBool("walk", true);
    EXPECT_TRUE(animator->GetBool("walk"));
    EXPECT_EQ(animator->currentState(), "Idle"); // transitions are followed in LateUpdate
    engine.Frame();
    EXPECT_EQ(animator->currentState(), "Walk");

    animator->SetBool("isWalking", true);
    animator->SetBool("walk", false);
    engine.Frame();
    EXPECT_EQ(animator->currentState(), "Walk"); // one walk bool still set
    animator->SetBool("isWalking", false);
    engine.Frame();
    EXPECT_EQ(animator->currentState(), "Idle");

    // The controller does not declare this name, so the value is dropped, reading it gives false,
    // and a warning is logged.
    animator->SetBool("run", true);
    EXPECT_FALSE(animator->GetBool("run"));
    EXPECT_TRUE(log.Contains("Animator on 'Customer' has no parameter 'run'"));
}

TEST_F(AnimatorFixture, TheMappingFromParametersToStatesIsData) {
    AnimatorController c;
    c.defaultState = "Stand";
    // Each state has a name, the motion it plays and its speed; the names are free and need not
    // match the motion.
    c.states = {{"Stand", Motion::Idle, 1.0f}, {"Stroll", Motion::Walk, 0.5f}, {"Offer", Motion::HoldOut, 1.0f}};
    c.parameters = {{"moving", true}, {"paying", false}};
    // Each transition lists from, to and its conditions. An empty from matches whichever state is
    // current, which is how Offer is reached from Stroll below.
    c.transitions = {{"", "Offer", {{"paying", true}}}, {"Stand", "Stroll", {{"moving", true}}}};
    animator->controller = c;
    engine.Frame();
    EXPECT_EQ(animator->currentState(), "Stroll"); // "moving" starts true
    Seconds(1.0);
    // One second at speed 0.5 moves the state time by 0.5.
    EXPECT_NEAR(animator->stateTime(), 0.5f, 0.02f); // the state's own speed
    animator->SetBool("paying", true);
    engine.Frame();
    EXPECT_EQ(animator->currentState(), "Offer"); // from any state
}

TEST_F(AnimatorFixture, PlayWinsOverAControllerWithoutWalkBools) {
    // Nothing in the controller the animator starts with leads from Walk back to Idle here, so the
    // state lasts until another Play.
    animator->Play("Walk"); // customers are driven by Play alone
    Seconds(1.0);
    EXPECT_EQ(animator->currentState(), "Walk");
}

TEST_F(AnimatorFixture, RebindReturnsToTheDefaultStateParametersAndRestPose) {
    animator->controller = AnimatorController::Humanoid({"walk"});
    animator->avatar = "LookA";
    animator->SetBool("walk", true);
    Seconds(0.4);
    ASSERT_EQ(animator->currentState(), "Walk");
    // Makes sure the rig really has left its rest pose; otherwise the reset checked below would
    // prove nothing.
    ASSERT_GT(DegreesFromRest(*lookA, HumanoidBone::LeftLeg), 1.0f);

    // The avatar changes before Rebind, so Rebind has to reset the rig posed until now, not the
    // one the new name selects.
    animator->avatar = "LookB";
    animator->Rebind();
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FALSE(animator->GetBool("walk"));
    EXPECT_EQ(animator->stateTime(), 0.0f);
    EXPECT_EQ(animator->rig(), lookB);
    for (int b = 0; b < HumanoidBoneCount; ++b) { // the look it left stands in its rest pose
        SCOPED_TRACE(b);
        EXPECT_EQ(lookA->bone(static_cast<HumanoidBone>(b))->localRotation(),
                  lookA->restRotation(static_cast<HumanoidBone>(b)));
    }
    // The hips are the one bone checked for position as well, because walking also moves them
    // down: 0.53 * 1.8 = 0.954 is their rest height.
    EXPECT_EQ(lookA->bone(HumanoidBone::Hips)->localPosition(), Vector3(0.0f, 0.53f * 1.8f, 0.0f));
}

// --- Poses -----------------------------------------------------------------------------------

TEST_F(AnimatorFixture, WalkingSwingsTheLegsOppositeWaysOnlyOnTheChosenRig) {
    animator->avatar = "LookB";
    animator->Play("Walk");
    float largestStride = 0.0f;
    bool hipsDropped = false;
    for (int frame = 0; frame < 60; ++frame) {
        engine.Frame();
        const Vector3 left = LimbDirection(*lookB, HumanoidBone::LeftLeg);
        const Vector3 right = LimbDirection(*lookB, HumanoidBone::RightLeg);
        // As the legs pass each other both z values are close to 0 and their signs say little, so
        // the check waits until the leg is about 3 degrees out.
        if (std::abs(left.z) > 0.05f) {
            EXPECT_LT(left.z * right.z, 0.0f) << frame; // one forward, one back
        }
        largestStride = std::max(largestStride, DegreesFromRest(*lookB, HumanoidBone::LeftLeg));
        // Gathered over all frames, since the hips need to dip only at some point of the stride:
        // below 0.954 - 0.01 = 0.944.
        hipsDropped |= lookB->bone(HumanoidBone::Hips)->localPosition().y < 0.53f * 1.8f - 0.01f;
    }
    // The 60 frames must include the far end of a swing, where the angle comes within 1 degree of
    // the rig's own setting.
    EXPECT_NEAR(largestStride, lookB->strideDegrees, 1.0f);
    EXPECT_TRUE(hipsDropped);
    EXPECT_EQ(animator->rig(), lookB);
    EXPECT_EQ(DegreesFromRest(*lookA, HumanoidBone::LeftLeg), 0.0f); // the other look is untouched
}

TEST_F(AnimatorFixture, IdleBreathesWithTheLegsStill) {
    std::vector<float> spine;
    for (int frame = 0; frame < 120; ++frame) {
        engine.Frame();
        EXPECT_LT(DegreesFromRest(*lookA, HumanoidBone::LeftLeg), 0.01f);
        // The angle rises and falls with the breath, so only its peak is judged, after the loop:
        // clearly above 0, yet no more than the rig's limit plus a small margin.
        spine.push_back(DegreesFromRest(*lookA, HumanoidBone::Spine));
    }
    EXPECT_GT(*std::max_element(spine.begin(), spine.end()), 0.5f);
    EXPECT_LT(*std::max_element(spine.begin(), spine.end()), lookA->breathDegrees + 0.1f);
}

TEST_F(AnimatorFixture, GiveCardHoldsTheRightArmForwardAfterTheCrossFade) {
    // One frame of Idle first, so the arm has a pose to blend from.
    engine.Frame();
    animator->Play("Give Card");
    engine.Frame();
    const float partway = LimbDirection(*lookA, HumanoidBone::RightArm).z;
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 0.9f); // still blending in
    Seconds(0.5);
    // The z of a unit direction is the cosine of its angle to straight ahead, so 0.95 allows about
    // 18 degrees.
    EXPECT_GT(LimbDirection(*lookA, HumanoidBone::RightArm).z, 0.95f);
    EXPECT_LT(LimbDirection(*lookA, HumanoidBone::LeftArm).z, 0.1f);
}

TEST_F(AnimatorFixture, PosesAreTheSameEveryRun) {
    // Each call builds its own engine, character and rig, so nothing carries over from the first
    // run to the second.
    auto run = [] {
        Engine e;
        GameObject* go = GameObject::Create("Walker");
        auto* a = go->AddComponent<Animator>();
        auto* rig = go->AddComponent<HumanoidRig>();
        HumanoidRig::CreateSkeleton(go->transform());
        a->Play("Walk");
        e.RunFor(0.77);
        return rig->bone(HumanoidBone::RightLeg)->localRotation();
    };
    EXPECT_EQ(run(), run());
}

TEST(HumanoidRig, ARigWithoutBonesWarnsAndPosesNothing) {
    Engine engine;
    LogCapture log;
    GameObject* go = GameObject::Create("Crate");
    auto* rig = go->AddComponent<HumanoidRig>();
    // No skeleton is created, so the rig has nothing to bind, and playing a state must still do no
    // harm over several frames.
    go->AddComponent<Animator>()->Play("Walk");
    engine.RunFor(0.2);
    EXPECT_EQ(rig->bone(HumanoidBone::Hips), nullptr);
    EXPECT_EQ(log.Count("HumanoidRig on 'Crate' found none of its bones (Hips, Spine, Head, LeftArm, RightArm, "
                        "LeftLeg, RightLeg); it poses nothing"),
              1u);
}

TEST(HumanoidRig, AMissingAvatarIsReportedOnce) {
    Engine engine;
    LogCapture log;
    GameObject* go = GameObject::Create("Walker");
    auto* animator = go->AddComponent<Animator>();
    // The object has no rig at all, so the name cannot be found.
    animator->avatar = "Nobody";
    // Covers several frames, so the count of 1 shows that the warning is not repeated.
    engine.RunFor(0.2);
    EXPECT_EQ(animator->rig(), nullptr);
    EXPECT_EQ(log.Count("Animator on 'Walker' found no rig for avatar 'Nobody'"), 1u);
}

} // namespace
