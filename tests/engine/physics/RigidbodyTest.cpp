/*
 * Runs bodies on the stepped clock and checks where they settle, when they sleep and how they
 * react to changes made by code. A test sets up a floor and boxes, advances simulated time and
 * compares the transforms with resting heights worked out from the box sizes. Tests that change a
 * body halfway first let it reach a known state, so the order of runs and edits matters.
 */
#include "PhysicsScene.hpp"

#include <cmath>

using namespace physics_test;

namespace {

class Bodies : public PhysicsScene {};

TEST_F(Bodies, DroppedBoxComesToRestOnTheFloor) {
    Floor();
    Rigidbody* box = BodyBox("Box", {0, 3, 0}, {0.6f, 0.4f, 0.6f});
    RunSeconds(0.05);
    EXPECT_LT(box->transform()->position().y, 3.0f) << "falls from the first step on";
    RunSeconds(3.0);
    // With a height of 0.4 the box rests with its centre at 0.2. The wider tolerance leaves room
    // for small contact errors.
    ExpectNear(box->transform()->position(), {0, 0.2f, 0}, 0.02f);
    EXPECT_LT(glm::length(box->velocity()), 0.05f);
    EXPECT_LT(math::Angle(box->transform()->rotation(), Quaternion(1, 0, 0, 0)), 1.0f);
    RunSeconds(3.0);
    EXPECT_TRUE(box->IsSleeping()) << "a resting box goes to sleep";
}

TEST_F(Bodies, BoxDroppedOnAnotherBoxRestsOnTop) {
    Floor();
    Rigidbody* lower = BodyBox("Lower", {0, 0.5f, 0});
    Rigidbody* upper = BodyBox("Upper", {0.1f, 2.5f, 0}, Vector3(0.8f));
    RunSeconds(4.0);
    EXPECT_NEAR(lower->transform()->position().y, 0.5f, 0.02f);
    // The lower box's top is at 1.0 and the upper one is 0.8 high, so its centre rests at 1.0 +
    // 0.4 = 1.4.
    EXPECT_NEAR(upper->transform()->position().y, 1.4f, 0.03f);
    EXPECT_NEAR(upper->transform()->position().x, 0.1f, 0.05f);
}

TEST_F(Bodies, KinematicBoxStaysAndFallsOnceSwitchedToDynamic) {
    Floor();
    Rigidbody* box = BodyBox("Box", {0, 2, 0}, Vector3(0.5f), true);
    RunSeconds(1.0);
    // The tolerance is far tighter than for resting bodies, because gravity must not move a
    // kinematic body at all.
    ExpectNear(box->transform()->position(), {0, 2, 0}, 1e-5f);

    // Held: follows its transform, moved by code.
    box->transform()->SetPosition({1, 1.5f, 0});
    RunSeconds(0.5);
    ExpectNear(box->transform()->position(), {1, 1.5f, 0}, 1e-5f);

    box->isKinematic = false;
    RunSeconds(2.0);
    ExpectNear(box->transform()->position(), {1, 0.25f, 0}, 0.02f);

    box->isKinematic = true;
    box->transform()->SetPosition({1, 3, 0});
    RunSeconds(1.0);
    ExpectNear(box->transform()->position(), {1, 3, 0}, 1e-5f);
}

TEST_F(Bodies, PickingTheLowerBoxUpWakesTheOneOnTop) {
    Floor();
    Rigidbody* lower = BodyBox("Lower", {0, 0.5f, 0});
    Rigidbody* upper = BodyBox("Upper", {0, 1.5f, 0});
    RunSeconds(4.0);
    // The upper box must really be asleep here; otherwise its fall would not show that it was
    // woken.
    ASSERT_TRUE(upper->IsSleeping());
    lower->isKinematic = true;
    // Takes the support away sideways, so the upper box can only end at 0.5, resting on the floor.
    lower->transform()->SetPosition({5, 2, 0});
    RunSeconds(2.0);
    EXPECT_NEAR(upper->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(Bodies, TeleportedBodyStartsFromItsNewPlaceAndGravityCanBeOff) {
    Floor();
    Rigidbody* box = BodyBox("Box", {0, 0.5f, 0});
    RunSeconds(1.0);
    box->transform()->SetPosition({3, 4, 0});
    // A single frame gives gravity little time, so y stays above 3.9. A body still simulated from
    // its old place would be back near x = 0.
    engine.Frame();
    EXPECT_NEAR(box->transform()->position().x, 3.0f, 1e-3f);
    EXPECT_GT(box->transform()->position().y, 3.9f);

    Rigidbody* floating = BodyBox("Floating", {-3, 2, 0});
    floating->useGravity = false;
    floating->SetVelocity({1, 0, 0});
    RunSeconds(1.0);
    EXPECT_NEAR(floating->transform()->position().y, 2.0f, 1e-3f);
    // Moving at 1 unit per second for one second takes it from -3 to -2.
    EXPECT_NEAR(floating->transform()->position().x, -2.0f, 0.05f);
}

TEST_F(Bodies, BodyShapeIncludesChildCollidersAndFollowsThem) {
    Floor();
    Rigidbody* crate = BodyBox("Crate", {0, 3, 0}, Vector3(0.5f));
    GameObject* foot = GameObject::Create("Foot", crate->transform());
    // The foot reaches from 0.75 to 1.25 below the crate's origin. With only its own box the crate
    // would settle at 0.25.
    foot->transform()->SetLocalPosition({0, -1, 0});
    foot->AddComponent<BoxCollider>()->size = Vector3(0.5f);
    RunSeconds(3.0);
    // Rests on the child box: the child's bottom is 1.25 below the body's origin.
    EXPECT_NEAR(crate->transform()->position().y, 1.25f, 0.03f);
    EXPECT_NEAR(foot->transform()->position().y, 0.25f, 0.03f);
}

TEST_F(Bodies, SameSceneSameResult) {
    // Each call builds and destroys its own engine, so the second run starts from new objects. The
    // offsets and tilts make the stack topple unevenly, which gives many contacts whose order
    // could change the result.
    auto run = [] {
        Engine e;
        GameObject* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
        std::vector<Transform*> boxes;
        for (int i = 0; i < 6; ++i) {
            GameObject* go = GameObject::Create("Box");
            go->transform()->SetPosition({0.3f * static_cast<float>(i % 2), 1.0f + 1.1f * static_cast<float>(i), 0.1f});
            go->transform()->SetEulerAngles({0, 17.0f * static_cast<float>(i), 5});
            go->AddComponent<BoxCollider>();
            go->AddComponent<Rigidbody>();
            boxes.push_back(go->transform());
        }
        e.RunFor(2.0);
        std::vector<float> out;
        // Positions are copied out as plain floats while the engine that holds these objects is
        // still alive.
        for (Transform* t : boxes)
            for (int k = 0; k < 3; ++k) out.push_back(t->position()[k]);
        return out;
    };
    // Compares the floats exactly, with no tolerance: the smallest difference between the runs
    // fails.
    EXPECT_EQ(run(), run());
}

} // namespace
