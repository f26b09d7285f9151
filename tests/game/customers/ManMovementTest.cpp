/*
 * Exercises ManMovement by running a real engine with a built navigation mesh and watching a
 * walker over simulated time. The fixture lays the floor before each test, then each test calls
 * Make to create a walker and advances frames through Engine. Results are read back from the
 * walker's own fields, the agent, the animator and the transform. Checks use distance and angle
 * tolerances, since movement proceeds in frames.
 */
#include "engine/animation/Animator.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "game/customers/ManMovement.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <vector>

using namespace engine;
using game::ManMovement;

namespace {

// A walker on an open 30 x 30 m floor, with its waypoints.
class Walker : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no objects or elapsed time carry over from
    // one test to the next.
    Engine engine;
    LogCapture log;
    // Make overwrites these three pointers, so they refer only to the walker made last.
    ManMovement* walker = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;

    void SetUp() override {
        auto* floor = GameObject::Create("Floor")->AddComponent<NavMeshSurface>();
        floor->size = {30, 0, 30};
        ASSERT_TRUE(engine.GetService<NavMesh>().Build());
    }
    void Make(const std::vector<Vector3>& points, float pauseSec = 2.0f, Vector3 start = {0, 0, 0}) {
        // Lives until Make returns, so it spans every field and waypoint set below.
        DeferLifecycle hold;
        GameObject* object = GameObject::Create("Walker");
        object->transform()->SetPosition(start);
        agent = object->AddComponent<NavMeshAgent>();
        // At 2 m/s a 6 m leg takes about 3 s, well inside the 10 s limits the tests wait for.
        agent->speed = 2.0f;
        animator = object->AddComponent<Animator>();
        animator->controller = AnimatorController::Humanoid({"walk"});
        walker = object->AddComponent<ManMovement>();
        walker->anim = animator;
        walker->waitTimeAtWaypoint = pauseSec;
        for (std::size_t i = 0; i < points.size(); ++i) {
            Transform* p = GameObject::Create("Waypoint" + std::to_string(i))->transform();
            p->SetPosition(points[i]);
            walker->waypoints.emplace_back(p);
        }
    }
    float DistanceTo(Vector3 point) {
        Vector3 d = walker->transform()->position() - point;
        // Height is dropped, so only the distance across the floor counts.
        d.y = 0;
        return glm::length(d);
    }
};

TEST_F(Walker, WalksTheLoopPausingAtEachPointAndStartsOverAfterTheLast) {
    const std::vector<Vector3> points{{6, 0, 0}, {6, 0, 6}};
    Make(points, 1.0f);
    engine.Frame();
    EXPECT_FALSE(agent->updateRotation) << "the walker turns itself";
    EXPECT_TRUE(animator->GetBool("walk"));
    // The index already names the point after the one being walked to: heading for point 0, it
    // reads 1.
    EXPECT_EQ(walker->currentWaypointIndex, 1);

    ASSERT_TRUE(engine.RunUntil([&] { return walker->isWaiting; }, 10.0));
    EXPECT_LT(DistanceTo(points[0]), 0.3f);
    EXPECT_TRUE(agent->isStopped);
    EXPECT_FALSE(animator->GetBool("walk"));
    // Together with the 0.3 s limit below, this brackets the 1 s pause: it must end between about
    // 0.9 and 1.2 s.
    engine.RunFor(0.9);
    EXPECT_TRUE(walker->isWaiting) << "a pause lasts its game seconds";
    ASSERT_TRUE(engine.RunUntil([&] { return !walker->isWaiting; }, 0.3));
    EXPECT_FALSE(agent->isStopped);
    EXPECT_TRUE(animator->GetBool("walk"));
    EXPECT_EQ(walker->currentWaypointIndex, 0) << "after the last waypoint, the first again";

    ASSERT_TRUE(engine.RunUntil([&] { return walker->isWaiting; }, 10.0));
    EXPECT_LT(DistanceTo(points[1]), 0.3f);
    // Outlasts the 1 s pause, so the next wait finds a new pause and not this one.
    engine.RunFor(1.2);
    ASSERT_TRUE(engine.RunUntil([&] { return walker->isWaiting; }, 10.0));
    EXPECT_LT(DistanceTo(points[0]), 0.3f) << "back to the start of the loop";
}

TEST_F(Walker, WithOneWaypointItPausesThereAgainAndAgain) {
    Make({{3, 0, 0}}, 0.5f);
    int pauses = 0;
    bool was = false;
    // The predicate returns false throughout, so the run lasts the full 6 s while it counts
    // changes from walking to waiting. The 3 m walk takes about 1.5 s, leaving some 4.5 s for
    // pauses of 0.5 s.
    engine.RunUntil(
        [&] {
            if (walker->isWaiting && !was) ++pauses;
            was = walker->isWaiting;
            return false;
        },
        6.0);
    EXPECT_GE(pauses, 4);
    EXPECT_LT(DistanceTo({3, 0, 0}), 0.3f);
    EXPECT_EQ(walker->currentWaypointIndex, 0);
}

TEST_F(Walker, TurnsSmoothlyTowardsTheWayAheadAndAwayFromTheNextPointWhilePausing) {
    Make({{0, 0, 8}, {8, 0, 0}}, 3.0f, {0, 0, 0});
    walker->transform()->SetRotation(math::LookRotation({-1, 0, 0})); // facing away, west
    engine.Frame();
    engine.Frame();
    const float first = math::Angle(walker->transform()->rotation(), math::LookRotation({0, 0, 1}));
    // West to north is a 90 degree turn, so more than half must remain after two frames.
    EXPECT_GT(first, 45.0f) << "no snap: the turn takes several frames";
    engine.RunFor(1.0);
    EXPECT_LT(math::Angle(walker->transform()->rotation(), math::LookRotation({0, 0, 1})), 10.0f) << "facing north";

    ASSERT_TRUE(engine.RunUntil([&] { return walker->isWaiting; }, 10.0));
    // Stays within the 3 s pause, so the walker is still standing when its heading is checked.
    engine.RunFor(2.0);
    // Paused at (0, 0, 8) with (8, 0, 0) next: it faces away from that point.
    const Vector3 away = glm::normalize(Vector3(0, 0, 8) - Vector3(8, 0, 0));
    // The expected heading is about (-0.71, 0, 0.71), 45 degrees from the northward arrival, so
    // the 12 degree tolerance fails a walker that did not turn.
    EXPECT_LT(math::Angle(walker->transform()->rotation(), math::LookRotation(away)), 12.0f);
}

// No loop at all, or a loop of the one point it stands on: it never walks, and a point within
// 0.1 m gives no direction to face, so it does not turn.
TEST_F(Walker, NoWaypointsOrAPointUnderfootLeaveItStandingUnturned) {
    for (const std::vector<Vector3>& points : {std::vector<Vector3>{}, std::vector<Vector3>{{0.05f, 0, 0}}}) {
        Make(points, 1.0f);
        walker->transform()->SetRotation(math::LookRotation({1, 0, 1}));
        const Quaternion before = walker->transform()->rotation();
        // Longer than two 1 s pauses, so a drift or turn that starts after a pause would show too.
        engine.RunFor(2.5);
        EXPECT_EQ(walker->currentWaypointIndex, 0) << points.size();
        EXPECT_LT(DistanceTo({0, 0, 0}), 0.1f) << points.size();
        EXPECT_LT(math::Angle(walker->transform()->rotation(), before), 0.5f) << points.size();
        Destroy(walker->gameObject());
        // Runs a frame after Destroy before the next pass makes its walker in the same engine.
        engine.Frame();
    }
}

} // namespace
