/*
 * Builds navigation meshes from floors and boxes and queries them for nearby points and paths. A
 * test lays out surfaces and obstacles, calls Build, then asks through OnMesh, PathStatus or the
 * mesh itself; later changes to the scene count only after Rebuild. Expected limits come from the
 * box sizes widened by the 0.4 m agent radius.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class NavMeshFixture : public ::testing::Test {
protected:
    Engine engine;
    NavMesh& mesh = engine.GetService<NavMesh>();

    NavMeshSurface* Floor(Vector3 position, Vector3 size) {
        auto* s = GameObject::Create("Floor")->AddComponent<NavMeshSurface>();
        s->transform()->SetPosition(position);
        s->size = size;
        return s;
    }
    // The yaw turns the box about the vertical axis through its centre; the size is given before
    // turning.
    NavMeshObstacle* Box(Vector3 position, Vector3 size, float yawDeg = 0.0f) {
        auto* o = GameObject::Create("Box")->AddComponent<NavMeshObstacle>();
        o->transform()->SetPosition(position);
        o->transform()->SetEulerAngles({0.0f, yawDeg, 0.0f});
        o->size = size;
        return o;
    }
    // The small default reach makes this ask whether the point itself is on the mesh. A larger one
    // asks whether there is mesh anywhere near.
    bool OnMesh(Vector3 p, float maxDistance = 0.05f) {
        NavMeshHit hit;
        return mesh.SamplePosition(p, hit, maxDistance);
    }
    // Returns the status rather than the call's result, so that a partial path can be told from an
    // invalid one.
    NavMeshPathStatus PathStatus(Vector3 from, Vector3 to) {
        NavMeshPath path;
        mesh.CalculatePath(from, to, path);
        return path.status;
    }
};

TEST_F(NavMeshFixture, BuildWithoutSurfaceIsEmptyAndSaysSo) {
    LogCapture log;
    EXPECT_FALSE(mesh.Build());
    EXPECT_FALSE(mesh.isBuilt());
    EXPECT_EQ(mesh.polygonCount(), 0);
    EXPECT_TRUE(log.ContainsFragment("no active NavMeshSurface", LogLevel::Warning));
    NavMeshHit hit;
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 0}, hit, 10.0f));
    NavMeshPath path;
    EXPECT_FALSE(mesh.CalculatePath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshFixture, SamplePositionLandsExactlyOnTheFloorAndKeepsAgentsOffTheEdge) {
    Floor({0, 0, 0}, {10, 0, 10});
    Floor({20, 0.25f, 0}, {6, 0.5f, 6}); // a platform: its top face at 0.5
    ASSERT_TRUE(mesh.Build());
    EXPECT_GT(mesh.polygonCount(), 0);

    NavMeshHit hit;
    ASSERT_TRUE(mesh.SamplePosition({1.0f, 0.7f, -2.0f}, hit, 1.0f));
    EXPECT_FLOAT_EQ(hit.position.y, 0.0f);
    EXPECT_NEAR(hit.position.x, 1.0f, 1e-3f);
    // The query is 0.7 m above the floor and x is unchanged, so the whole distance is the drop.
    EXPECT_NEAR(hit.distance, 0.7f, 1e-3f);
    ASSERT_TRUE(mesh.SamplePosition({20.0f, 0.5f, 1.0f}, hit, 0.5f));
    EXPECT_FLOAT_EQ(hit.position.y, 0.5f);

    // Floor edges are eroded by the agent radius (0.4): the rim is off the mesh.
    EXPECT_TRUE(OnMesh({4.4f, 0, 0}));
    // The floor ends at 5 and the mesh at about 4.6. 4.4 is inside; 4.8 is some 0.2 m out, beyond
    // the 0.05 reach.
    EXPECT_FALSE(OnMesh({4.8f, 0, 0}));
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 30}, hit, 5.0f));
    // The same hit held a success from the earlier queries, so this shows that a failed query
    // resets it.
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavMeshFixture, CarvingObstacleIsWalkedAroundWithRoomToSpare) {
    Floor({0, 0, 0}, {12, 0, 8});
    Box({0, 1, 0}, {2, 2, 2});
    ASSERT_TRUE(mesh.Build());
    EXPECT_FALSE(OnMesh({0, 0, 0}, 0.2f));
    // The side at x = 1 is pushed out by 0.4 to 1.4. 1.3 is 0.1 short of that, more than the 0.05
    // reach, while 1.6 is clear.
    EXPECT_FALSE(OnMesh({1.3f, 0, 0}));  // within a radius of its side
    EXPECT_TRUE(OnMesh({1.6f, 0, 0}));

    NavMeshPath path;
    ASSERT_TRUE(mesh.CalculatePath({-4, 0, 0}, {4, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // Start, end and at least one bend between them.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -4.0f, 1e-3f);
    EXPECT_NEAR(path.corners.back().x, 4.0f, 1e-3f);
    // The straight way is 8 m. Round the widened corners at (-1.4, 1.4) and (1.4, 1.4) it is 2.95
    // + 2.8 + 2.95, about 8.7.
    EXPECT_GT(path.Length(), 8.5f);
    for (const Vector3& c : path.corners) {
        EXPECT_FLOAT_EQ(c.y, 0.0f);
        // A corner is clear if it is outside the widened square on either axis; 1.35 leaves 0.05
        // of slack below 1.4.
        EXPECT_TRUE(std::abs(c.x) >= 1.35f || std::abs(c.z) >= 1.35f) << c.x << ", " << c.z;
    }
}

TEST_F(NavMeshFixture, OnlyActiveCarvingObstaclesCut) {
    Floor({0, 0, 0}, {12, 0, 8});
    auto* off = Box({0, 1, 0}, {2, 2, 2});
    off->carve = false;
    auto* inactive = Box({3, 1, 0}, {1, 2, 1});
    inactive->gameObject()->SetActive(false);
    auto* disabled = Box({-3, 1, 0}, {1, 2, 1});
    disabled->SetEnabled(false);
    auto* floating = Box({0, 2.7f, 3}, {2, 1, 2}); // bottom 2.2 m up, above head height: walk under it
    (void)floating;
    ASSERT_TRUE(mesh.Build());
    EXPECT_TRUE(OnMesh({0, 0, 0}));
    EXPECT_TRUE(OnMesh({3, 0, 0}));
    EXPECT_TRUE(OnMesh({-3, 0, 0}));
    EXPECT_TRUE(OnMesh({0, 0, 3}));
    NavMeshPath path;
    ASSERT_TRUE(mesh.CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    // Only start and end: the path runs straight through the three boxes on z = 0 that do not cut.
    EXPECT_EQ(path.corners.size(), 2u);
}

TEST_F(NavMeshFixture, RotatedObstacleCutsItsTurnedFootprint) {
    Floor({0, 0, 0}, {12, 0, 12});
    Box({0, 1, 0}, {4, 2, 0.4f}, 90.0f); // a thin wall turned to run along z
    ASSERT_TRUE(mesh.Build());
    // Unturned, the wall would cover x from -2 to 2 and give the opposite answers at these two
    // points.
    EXPECT_FALSE(OnMesh({0, 0, 1.8f}));
    EXPECT_TRUE(OnMesh({1.8f, 0, 0}));
}

TEST_F(NavMeshFixture, SealedRoomIsAnIslandAndFarPointsAreInvalid) {
    Floor({0, 0, 0}, {20, 0, 20});
    // A 4 x 4 room at (6, 6) with walls all round.
    Box({6, 1, 4}, {4.4f, 2, 0.4f});
    Box({6, 1, 8}, {4.4f, 2, 0.4f});
    Box({4, 1, 6}, {0.4f, 2, 4.4f});
    Box({8, 1, 6}, {0.4f, 2, 4.4f});
    ASSERT_TRUE(mesh.Build());
    EXPECT_TRUE(OnMesh({6, 0, 6}));
    // The room is on the mesh but cut off, which gives a partial path. A point off the mesh
    // altogether gives an invalid one.
    EXPECT_EQ(PathStatus({-6, 0, -6}, {6, 0, 6}), NavMeshPathStatus::PathPartial);
    EXPECT_EQ(PathStatus({-6, 0, -6}, {6, 0, -6}), NavMeshPathStatus::PathComplete);
    EXPECT_EQ(PathStatus({-6, 0, -6}, {60, 0, 60}), NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshFixture, RebuildAfterMovingAnObstacleOpensAndClosesTheGap) {
    Floor({0, 0, 0}, {12, 0, 12});
    // A wall across z = 0 with a 2 m gap around x = 0; the plug fills the gap.
    Box({-3.5f, 1, 0}, {5, 2, 0.4f});
    Box({3.5f, 1, 0}, {5, 2, 0.4f});
    // The walls end at x = -1 and x = 1, and the plug overlaps each by 0.1 m, so no sliver stays
    // open.
    auto* plug = Box({0, 1, 0}, {2.2f, 2, 0.4f});
    const Vector3 south{0, 0, -4}, north{0, 0, 4};
    ASSERT_TRUE(mesh.Build());
    EXPECT_EQ(PathStatus(south, north), NavMeshPathStatus::PathPartial);

    plug->transform()->SetPosition({0, 1, -3}); // pulled aside: the gap opens
    EXPECT_EQ(PathStatus(south, north), NavMeshPathStatus::PathPartial) << "the mesh only changes on rebuild";
    ASSERT_TRUE(mesh.Rebuild());
    EXPECT_EQ(PathStatus(south, north), NavMeshPathStatus::PathComplete);

    plug->transform()->SetPosition({0, 1, 0});
    ASSERT_TRUE(mesh.Rebuild());
    EXPECT_EQ(PathStatus(south, north), NavMeshPathStatus::PathPartial);

    // Switching the plug off where it stands must open the gap just as moving it does.
    plug->gameObject()->SetActive(false);
    ASSERT_TRUE(mesh.Rebuild());
    EXPECT_EQ(PathStatus(south, north), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshFixture, ClearDropsTheMesh) {
    Floor({0, 0, 0}, {10, 0, 10});
    ASSERT_TRUE(mesh.Build());
    mesh.Clear();
    EXPECT_FALSE(mesh.isBuilt());
    // A reach of 1 m makes sure that nothing is left nearby, not just at the point itself.
    EXPECT_FALSE(OnMesh({0, 0, 0}, 1.0f));
}

} // namespace
