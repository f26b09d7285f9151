/*
 * Checks how a parent and a child transform combine position, rotation and scale, and how world
 * values stay current when something higher in the hierarchy moves. The fixture creates two
 * unlinked objects in a fresh engine and gives the parent a turned, scaled and shifted pose; the
 * tests then link them and compare world with local values. A separate test covers the Euler angle
 * maths without any engine.
 */
#include "engine/core/Engine.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformFixture : public ::testing::Test {
protected:
    Engine engine;
    // Members are initialised in declaration order, so the engine already exists when these
    // objects are created.
    Transform* parent = GameObject::Create("Parent")->transform();
    Transform* child = GameObject::Create("Child")->transform();

    void SetUp() override {
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalEulerAngles({0, 90, 0});
        parent->SetLocalScale({2, 2, 2});
        child->SetLocalPosition({0, 0, 1});
    }
};

TEST_F(TransformFixture, ReparentingKeepsOrResetsTheWorldPose) {
    child->SetParent(parent, true);
    ExpectNear(child->position(), {0, 0, 1});
    ExpectNear(child->lossyScale(), {1, 1, 1});
    // The world size stays 1 under a parent scaled by 2, so the local scale has to become 1 / 2 =
    // 0.5.
    ExpectNear(child->localScale(), {0.5f, 0.5f, 0.5f});

    child->SetParent(nullptr, true);
    child->SetLocalPosition({0, 0, 1});
    child->SetParent(parent, false);
    ExpectNear(child->localPosition(), {0, 0, 1});
    // +Z turned 90 degrees about Y points to +X, scaled by 2.
    ExpectNear(child->position(), {12, 0, 0});
    ExpectNear(child->forward(), {1, 0, 0});
}

TEST_F(TransformFixture, WorldValuesFollowTheParentAndRoundTrip) {
    child->SetParent(parent, false);
    parent->SetPosition({0, 5, 0});
    // The parent turns and doubles the local (0, 0, 1) to (2, 0, 0), then adds its own (0, 5, 0).
    ExpectNear(child->position(), {2, 5, 0});
    child->SetPosition({3, 3, 3});
    ExpectNear(child->position(), {3, 3, 3});
    ExpectNear(parent->InverseTransformPoint(parent->TransformPoint({1, 2, 3})), {1, 2, 3});
    const auto stamp = child->WorldStamp();
    parent->SetLocalPosition({1, 1, 1});
    EXPECT_GT(child->WorldStamp(), stamp);
}

// The stamp is kept with the world matrix; a move above must still reach a grandchild whose
// parent was read (and made clean) in between, and nothing else may change it.
TEST_F(TransformFixture, AWorldStampGrowsOnlyWithAMoveOnItsOwnChain) {
    child->SetParent(parent, false);
    Transform* leaf = GameObject::Create("Leaf", child)->transform();
    Transform* sibling = GameObject::Create("Sibling", parent)->transform();
    const auto first = leaf->WorldStamp();
    EXPECT_EQ(leaf->WorldStamp(), first);
    sibling->SetLocalPosition({4, 0, 0});
    EXPECT_EQ(leaf->WorldStamp(), first) << "a sibling's move is not on the chain";
    parent->SetLocalPosition({0, 1, 0});
    (void)child->WorldStamp();
    parent->SetLocalPosition({0, 2, 0});
    const auto second = leaf->WorldStamp();
    EXPECT_GT(second, first);
    // The root moved last, so leaf reports the root's stamp; the reads in between must not have
    // raised it.
    EXPECT_EQ(second, parent->WorldStamp());
    ExpectNear(leaf->position(), child->position());
}

TEST_F(TransformFixture, CyclesAreRefusedAndSiblingOrderIsKept) {
    child->SetParent(parent);
    // The parent is already above child, so this call has to leave it without a parent.
    parent->SetParent(child);
    EXPECT_EQ(parent->parent(), nullptr);

    Transform* second = GameObject::Create("Second", parent)->transform();
    Transform* third = GameObject::Create("Third", parent)->transform();
    third->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), third);
    EXPECT_EQ(parent->GetChild(1), child);
    // The order was child, second, third; moving third to the front makes it third, child, second.
    EXPECT_EQ(second->GetSiblingIndex(), 2);
    second->SetSiblingIndex(1);
    EXPECT_EQ(parent->GetChild(1), second);
    EXPECT_EQ(parent->GetChild(7), nullptr);
}

TEST(MathEuler, RoundTripsAndAppliesZThenXThenY) {
    const Vector3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 200, 350}, {0, 270, 0}};
    for (const Vector3& degrees : cases) ExpectNear(math::EulerAngles(math::Euler(degrees)), degrees);
    // Yaw 90 then pitch: the forward axis points right and down.
    ExpectNear(math::Euler(45, 90, 0) * math::Forward, Vector3(0.70710678f, -0.70710678f, 0));
    // The difference goes the short way across 360, so it is 20 and not -340.
    EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4);
}

} // namespace
