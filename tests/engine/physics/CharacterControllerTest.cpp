#include "PhysicsScene.hpp"

using namespace physics_test;

namespace {

class Controller : public PhysicsScene {
protected:
    CharacterController* player = nullptr;

    void SetUp() override {
        Floor();
        GameObject* go = GameObject::Create("Player");
        go->transform()->SetPosition({0, 0, 0});
        player = go->AddComponent<CharacterController>();
    }

    // The object's position is at the soles, so it reads y = 0 when standing on the floor.
    Vector3 feet() const { return player->transform()->position(); }

    /// Walks `perFrame` metres a frame for `frames` frames with a little gravity.
    void Walk(const Vector3& perFrame, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The small downward part keeps the character pressed to the ground, so that it stays
            // grounded while walking.
            player->Move(perFrame + Vector3(0, -0.05f, 0));
            engine.Frame();
        }
    }
};

TEST_F(Controller, StandsGroundedOnTheFloorAndFallsWhereThereIsNone) {
    player->Move({0, -0.1f, 0});
    EXPECT_TRUE(player->isGrounded());
    EXPECT_NEAR(feet().y, 0.0f, 0.02f);

    player->transform()->SetPosition({30, 0, 0}); // beyond the floor's edge
    const CollisionFlags flags = player->Move({0, -0.1f, 0});
    EXPECT_FALSE(player->isGrounded());
    EXPECT_EQ(flags, CollisionFlags::None);
    // With nothing below, the whole 0.1 m is carried out.
    EXPECT_NEAR(feet().y, -0.1f, 1e-4f);
}

TEST_F(Controller, LandsAfterAFallAndStopsUnderACeiling) {
    player->transform()->SetPosition({0, 2, 0});
    // The 5 m drop is longer than the 2 m fall, so the floor has to cut the move short.
    const CollisionFlags flags = player->Move({0, -5, 0});
    EXPECT_TRUE(Any(flags & CollisionFlags::Below));
    EXPECT_NEAR(feet().y, 0.0f, 0.02f);

    Box("Ceiling", {0, 2.6f, 0}, {4, 0.2f, 4}); // underside at 2.5
    const CollisionFlags up = player->Move({0, 1, 0});
    EXPECT_TRUE(Any(up & CollisionFlags::Above));
    EXPECT_NEAR(feet().y + player->height, 2.5f, 0.02f);
}

TEST_F(Controller, SlidesAlongAWallItWalksIntoAtAnAngle) {
    Box("Wall", {0, 1, 2}, {10, 2, 0.2f}); // face at z = 1.9
    Walk({0.05f, 0, 0.1f}, 40);           // 2 m right, 4 m forward
    // The wall stops the capsule's side, so its centre stays one radius short of the face.
    EXPECT_NEAR(feet().z, 1.9f - player->radius, 0.03f);
    EXPECT_NEAR(feet().x, 2.0f, 0.05f) << "keeps the motion along the wall";
    EXPECT_TRUE(player->isGrounded());
    // Walk discards the flags, so one more push into the wall is made to read them.
    const CollisionFlags flags = player->Move({0, -0.05f, 0.1f});
    EXPECT_TRUE(Any(flags & CollisionFlags::Sides));
}

TEST_F(Controller, ClimbsStepsUpToStepOffsetOnly) {
    struct Case {
        float stepHeight;
        // The cases bracket the limit: it must lie between 0.25 and 0.35 m.
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.35f, false}, {0.5f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepHeight);
        player->transform()->SetPosition({0, 0, 0});
        player->Move({0, -0.1f, 0});
        BoxCollider* step = Box("Step", {0, c.stepHeight * 0.5f, 2}, {4, c.stepHeight, 2}); // front at z = 1
        // 30 moves of 0.1 m make 3 m: past z = 2 if it climbs, held one radius before z = 1 if
        // not.
        Walk({0, 0, 0.1f}, 30);
        if (c.climbs) {
            EXPECT_NEAR(feet().y, c.stepHeight, 0.02f);
            EXPECT_GT(feet().z, 2.0f);
        } else {
            EXPECT_NEAR(feet().y, 0.0f, 0.02f);
            EXPECT_NEAR(feet().z, 1.0f - player->radius, 0.03f);
        }
        EXPECT_TRUE(player->isGrounded());
        Destroy(step->gameObject());
        // Lets the removed step go before the next case puts its own in the same place.
        engine.Frame();
    }
}

TEST_F(Controller, WalksDownAStepKeepingToTheGround) {
    Box("Platform", {0, 0.1f, 0}, {4, 0.2f, 4}); // top at 0.2, edge at z = 2
    player->transform()->SetPosition({0, 0.2f, 0});
    player->Move({0, -0.05f, 0});
    // 3 m of walking passes the edge at z = 2, and grounding is checked on each move, including
    // those over the drop.
    for (int i = 0; i < 30; ++i) {
        player->Move({0, 0, 0.1f}); // no gravity: stays on the ground by itself
        EXPECT_TRUE(player->isGrounded()) << "frame " << i;
    }
    EXPECT_NEAR(feet().y, 0.0f, 0.02f);
}

TEST_F(Controller, ACarriedBoxDoesNotBlockAndTriggersDoNot) {
    GameObject* held = GameObject::Create("Held", player->transform());
    held->transform()->SetLocalPosition({0, 1.2f, 0.7f}); // overlaps the capsule's front
    held->AddComponent<BoxCollider>()->size = Vector3(0.6f);
    held->AddComponent<Rigidbody>()->isKinematic = true;
    BoxCollider* zone = Box("Zone", {0, 1, 3}, {4, 2, 1});
    zone->isTrigger = true;

    Walk({0, 0, 0.1f}, 50);
    // 50 moves of 0.1 m make 5 m, through the zone from z = 2.5 to 3.5. Any blocking by the box or
    // the zone would leave it short.
    EXPECT_NEAR(feet().z, 5.0f, 0.02f);
}

TEST_F(Controller, PushedOutOfABoxThatAppearsAroundIt) {
    Box("Crate", {0.6f, 1, 0}, {0.6f, 2, 2}); // overlaps the capsule by 0.2 on +X
    player->Move({0, -0.05f, 0});
    // The crate's near face is at x = 0.3, so the centre must end at least one radius to its left,
    // within 0.02.
    EXPECT_LE(feet().x, 0.3f - player->radius + 0.02f);
    EXPECT_NEAR(feet().z, 0.0f, 0.02f);
}

TEST_F(Controller, ASimulatedBodyOverItIsPushedAsideAndNeverPushesIt) {
    // A box dropped or falling onto the player, with a thin wall behind the player: the box used
    // to push the player out of it, through the wall.
    Box("Wall", {-0.6f, 1, 0}, {0.2f, 2, 4});
    BoxCollider* box = Box("Dropped", {0.15f, 1.2f, 0}, {0.6f, 0.6f, 0.6f}); // deep in the capsule, a little to +X
    box->gameObject()->AddComponent<Rigidbody>();
    for (int i = 0; i < 30; ++i) {
        player->Move({0, -0.05f, 0});
        engine.Frame();
        ASSERT_NEAR(feet().x, 0.0f, 0.02f) << "frame " << i;
    }
    EXPECT_GT(box->transform()->position().x, 0.5f) << "the simulation moved the box off the player";
}

TEST_F(Controller, WhatItCarriesAheadNeitherStopsNorPushesIt) {
    // Furniture held ahead is no child of the player, and looking down brings it onto the player.
    BoxCollider* unit = Box("Unit", {0.6f, 1, 0}, {0.6f, 2, 2}); // overlaps the capsule by 0.2 on +X
    player->Carry(unit->transform());
    player->Move({0, -0.05f, 0});
    EXPECT_NEAR(feet().x, 0.0f, 0.02f) << "not pushed out";
    Walk({0.1f, 0, 0}, 20);
    EXPECT_NEAR(feet().x, 2.0f, 0.05f) << "not stopped";

    player->Carry(nullptr); // set down: it blocks like any box again
    unit->transform()->SetPosition({2.6f, 1, 0});
    player->Move({0, -0.05f, 0});
    EXPECT_LE(feet().x, 2.3f - player->radius + 0.02f);
}

TEST_F(Controller, VelocityIsTheMotionOverTheFrameTime) {
    player->Move({0, -0.1f, 0});
    player->Move({0, 0, 0}); // settled at its contact gap
    engine.Frame();
    player->Move({0.1f, 0, 0});
    // The expected speed uses the engine's own frame time; at 1/60 s, 0.1 m would be 6 m/s.
    ExpectNear(player->velocity(), {0.1f / Time::deltaTime(), 0, 0}, 0.05f);
}

} // namespace
