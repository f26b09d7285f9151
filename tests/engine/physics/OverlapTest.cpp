/*
 * Checks which colliders a box query returns, by layer, by orientation and for triggers, and how
 * world bounds follow a collider's transform. Tests place colliders and query at once, without
 * running a frame, so changes to transforms and active state have to count immediately. OverlapBox
 * takes half sizes, while the Box helper takes full ones.
 */
#include "PhysicsScene.hpp"

#include <algorithm>

using namespace physics_test;

namespace {

class Overlap : public PhysicsScene {};

// Compares pointers and ignores order, so tests do not depend on how results are sorted.
bool Has(const std::vector<Collider*>& found, const Collider* c) {
    return std::find(found.begin(), found.end(), c) != found.end();
}

TEST_F(Overlap, BoxFindsOverlappingCollidersOnTheMaskOnly) {
    const int blocking = 9;
    LayerMask::SetLayerName(blocking, "Furniture");
    // The query reaches from -0.5 to 0.5, so it overlaps this wall by 0.1 m.
    BoxCollider* wall = Box("Wall", {0.9f, 0, 0}, {1, 2, 4}, blocking); // reaches in to x = 0.4
    BoxCollider* floor = Box("Floor", {0, -1.0f, 0}, {10, 1, 10}); // top at -0.5: touches, no overlap
    BoxCollider* far = Box("Far", {5, 0, 0}, Vector3(1.0f), blocking);
    SphereCollider* ball = Sphere("Ball", {0, 0, 0.9f}, 0.5f);

    const Vector3 half(0.5f);
    auto all = Physics::OverlapBox({0, 0, 0}, half);
    EXPECT_TRUE(Has(all, wall));
    EXPECT_TRUE(Has(all, ball));
    EXPECT_FALSE(Has(all, floor)) << "touching is not overlapping";
    EXPECT_FALSE(Has(all, far));

    // The ball overlaps too but is on another layer, so only the wall may be left.
    auto furniture = Physics::OverlapBox({0, 0, 0}, half, Quaternion(1, 0, 0, 0), LayerMask::GetMask("Furniture"));
    ASSERT_EQ(furniture.size(), 1u);
    EXPECT_EQ(furniture[0], wall);

    far->gameObject()->SetActive(false);
    // The query is centred on the box itself, so only its being inactive can keep it out.
    EXPECT_FALSE(Has(Physics::OverlapBox({5, 0, 0}, half), far));
}

TEST_F(Overlap, OrientationTurnsTheBox) {
    // A long thin box reaches the post at x = 2 only when it points at it.
    BoxCollider* post = Box("Post", {2, 0, 0}, {0.2f, 2, 0.2f});
    // Half sizes: the query box is 5 m long and 0.2 m thick.
    const Vector3 half(2.5f, 0.1f, 0.1f);
    struct Case {
        Vector3 center;
        float yaw;
        bool overlaps;
    } cases[] = {
        {{0, 0, 0}, 0, true},
        {{0, 0, 0}, 90, false},
        {{0.5f, 0, 1.5f}, 45, true},  // turned +45 about Y, its X axis points to (1, 0, -1)
        {{0.5f, 0, 1.5f}, -45, false},
        {{0, 0, 2}, 45, false},       // same turn, but the post lies beyond its end
    };
    // In the third case the post is 2.12 m from the centre along the turned axis, within the 2.5 m
    // half length. In the last it is 2.83 m away, so the box ends short of it.
    for (const Case& c : cases)
        EXPECT_EQ(Has(Physics::OverlapBox(c.center, half, math::Euler(0, c.yaw, 0)), post), c.overlaps)
            << "yaw " << c.yaw << " at x " << c.center.x << " z " << c.center.z;
}

TEST_F(Overlap, FindsPartsOfBodiesAndTriggersByChoice) {
    Rigidbody* crate = BodyBox("Crate", {0, 0, 0}, Vector3(1.0f), true);
    BoxCollider* zone = Box("Zone", {0, 3, 0}, Vector3(1.0f));
    zone->isTrigger = true;

    auto found = Physics::OverlapBox({0, 0, 0}, Vector3(0.2f));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->attachedRigidbody(), crate);

    // Triggers are found by default; only the explicit Ignore below leaves them out.
    EXPECT_EQ(Physics::OverlapBox({0, 3, 0}, Vector3(0.2f)).size(), 1u);
    EXPECT_TRUE(Physics::OverlapBox({0, 3, 0}, Vector3(0.2f), Quaternion(1, 0, 0, 0), Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore)
                    .empty());
}

TEST_F(Overlap, BoundsAreWorldAxisAlignedAndFollowTheTransform) {
    BoxCollider* box = Box("Box", {1, 2, 3}, {2, 1, 4});
    // A local offset, added to the object's position: y becomes 2 + 0.5 = 2.5.
    box->center = {0, 0.5f, 0};
    Bounds b = box->bounds();
    ExpectNear(b.center, {1, 2.5f, 3});
    ExpectNear(b.size(), {2, 1, 4});
    ExpectNear(b.min(), {0, 2, 1});
    ExpectNear(b.max(), {2, 3, 5});

    box->transform()->SetEulerAngles({0, 90, 0});
    box->transform()->SetLocalScale({2, 1, 1});
    b = box->bounds();
    // Scaling makes the box 4 x 1 x 4 before the turn. Without it the quarter turn would give 4 x
    // 1 x 2.
    ExpectNear(b.size(), {4, 1, 4});

    box->transform()->SetEulerAngles({0, 45, 0});
    box->transform()->SetLocalScale({1, 1, 1});
    b = box->bounds();
    // At 45 degrees both sides add to the width: (2 + 4) / sqrt(2), about 4.24.
    EXPECT_NEAR(b.size().x, 6.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_TRUE(b.Contains({1, 2.5f, 3}));
    EXPECT_FALSE(b.Contains({1, 4, 3}));

    SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 0.5f);
    ball->transform()->SetLocalScale({1, 3, 2});
    // A sphere stays round and takes its largest scale: 0.5 x 3 = 1.5 on each axis.
    ExpectNear(ball->bounds().extents, Vector3(1.5f));
}

} // namespace
