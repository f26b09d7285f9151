#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

/// How the game decides a walk is over.
bool Arrived(const NavMeshAgent* agent) {
    // Distance alone cannot decide this. A disabled agent reports 0 m left, so the active checks
    // must rule it out, and a new request is not planned yet, so pathPending must be false. A
    // refused goal reports infinity and fails the 0.6 test by itself.
    return agent->isActiveAndEnabled() && agent->gameObject()->activeInHierarchy() &&
           agent->remainingDistance() < 0.6f && !agent->pathPending();
}

// Leaves out y, so a height error does not show up here; tests that care about height compare y or
// the whole position.
float FlatDistance(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

class AgentFixture : public ::testing::Test {
protected:
    Engine engine;
    // Must stay below engine: members are initialised in declaration order and this one calls into
    // it.
    NavMesh& mesh = engine.GetService<NavMesh>();

    void SetUp() override {
        auto* floor = GameObject::Create("Floor")->AddComponent<NavMeshSurface>();
        // Centred on the origin, this covers x from -8 to 8 and z from -6 to 6; test positions are
        // chosen to fit inside.
        floor->size = {16, 0, 12};
    }
    // The position is the box's centre, so a 2 m high box needs y = 1 to stand on the floor. Call
    // this before Build, or call Rebuild afterwards.
    NavMeshObstacle* Box(Vector3 position, Vector3 size) {
        auto* o = GameObject::Create("Box")->AddComponent<NavMeshObstacle>();
        o->transform()->SetPosition(position);
        o->size = size;
        return o;
    }
    NavMeshAgent* Agent(Vector3 position, const char* name = "Walker") {
        GameObject* go = GameObject::Create(name);
        // Placed before the component is added, so the agent comes into being where it should
        // start.
        go->transform()->SetPosition(position);
        return go->AddComponent<NavMeshAgent>();
    }
    /// Runs frames, failing if the agent ever stands inside `box` widened by `margin`.
    void RunWatching(const NavMeshAgent* agent, const NavMeshObstacle* box, float margin, double seconds) {
        // Read once, so the box must not move while it is being watched.
        const Vector3 c = box->transform()->position();
        // The margin is added to each half size: a 2 x 2 x 4 box with margin 0.2 gives 1.2 in x
        // and 2.2 in z.
        const Vector3 half = box->size * 0.5f + margin;
        // t is only this loop's own clock at 60 frames a second; Frame does not receive it.
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            engine.Frame();
            const Vector3 p = agent->transform()->position();
            // Both axes must be inside to fail, so standing beside the box at x = 0, z = 2.5 is
            // fine. A failed ASSERT leaves this helper only, and the calling test carries on.
            ASSERT_FALSE(std::abs(p.x - c.x) < half.x && std::abs(p.z - c.z) < half.z)
                << "inside the obstacle at " << p.x << ", " << p.z;
        }
    }
};

TEST_F(AgentFixture, WalksAroundAnObstacleToItsGoalAndStandsThere) {
    // Lies across the straight line from x = -5 to x = 5 and reaches to z = 2 on either side, so a
    // detour is forced.
    auto* box = Box({0, 1, 0}, {2, 2, 4});
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    const Vector3 goal{5, 0, 0};

    ASSERT_TRUE(agent->SetDestination(goal));
    // Planning happens in the next frame, so right after the request there is a destination but no
    // finished path.
    EXPECT_TRUE(agent->pathPending());
    EXPECT_FALSE(Arrived(agent)) << "a fresh request never reads as arrived";
    engine.Frame();
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->hasPath());
    // Even a path touching the box's own corners at (-1, 2) and (1, 2) takes 4.47 + 2 + 4.47 =
    // 10.94 m.
    EXPECT_GT(agent->remainingDistance(), 10.0f); // longer than the straight 10 m
    // It heads for a corner of the obstacle, not straight at the goal.
    EXPECT_GT(std::abs(agent->steeringTarget().z), 2.0f);
    // A negative x picks the corner on the agent's side of the box, the first one it has to round.
    EXPECT_LT(agent->steeringTarget().x, 0.0f);

    RunWatching(agent, box, 0.2f, 1.0);
    EXPECT_GT(glm::length(agent->velocity()), 1.0f);
    // Turned to face the way it walks.
    const Vector3 facing = agent->transform()->forward();
    const Vector3 v = glm::normalize(agent->velocity());
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.9 allows
    // about 26 degrees.
    EXPECT_GT(glm::dot(facing, v), 0.9f);

    ASSERT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 10.0));
    EXPECT_LT(agent->remainingDistance(), 0.6f);
    // Arrived already holds at 0.6 m, while the agent is still closing in. The extra time lets it
    // finish before the tighter 0.1 m check.
    engine.RunFor(1.5);
    const Vector3 rest = agent->transform()->position();
    EXPECT_LT(FlatDistance(rest, goal), 0.1f);
    EXPECT_FLOAT_EQ(rest.y, 0.0f) << "agents stand on the floor itself";
    EXPECT_TRUE(agent->hasPath());
    engine.RunFor(1.0);
    // Compared exactly on purpose: even a tiny drift over the second just run would fail.
    EXPECT_EQ(agent->transform()->position(), rest) << "an arrived agent stands still";
    EXPECT_EQ(agent->velocity(), Vector3(0.0f));
    EXPECT_TRUE(Arrived(agent));
}

TEST_F(AgentFixture, StoppingDistanceEndsTheWalkShort) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    // The goal is at x = 5, so the walk should end near 5 - 1.5 = 3.5. The distance left is still
    // measured to the goal itself, which is why about 1.5 remains rather than 0.
    agent->stoppingDistance = 1.5f;
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    engine.RunFor(6.0);
    EXPECT_NEAR(agent->transform()->position().x, 3.5f, 0.25f);
    EXPECT_LE(agent->remainingDistance(), 1.6f);
}

struct UnreachableCase {
    const char* name;
    Vector3 goal;
};

class UnreachableGoal : public AgentFixture, public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableGoal, IsRefusedAndTheAgentStandsWhereItIs) {
    // A sealed 3 x 3 room around (5, 0, 3).
    Box({5, 1, 1.3f}, {3.6f, 2, 0.4f});
    // The inner faces lie at x = 3.5 and 6.5 and at z = 1.5 and 4.5. Walls 3.6 m long run 0.3 m
    // past those faces, so they overlap at the corners and leave no gap.
    Box({5, 1, 4.7f}, {3.6f, 2, 0.4f});
    Box({3.3f, 1, 3}, {0.4f, 2, 3.6f});
    Box({6.7f, 1, 3}, {0.4f, 2, 3.6f});
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, -3});
    // Walking somewhere else first: the refused goal must stop that walk too.
    ASSERT_TRUE(agent->SetDestination({5, 0, -3}));
    engine.RunFor(0.5);

    // Created before the refused call so that its warning is caught.
    LogCapture log;
    EXPECT_FALSE(agent->SetDestination(GetParam().goal));
    EXPECT_TRUE(log.ContainsFragment("stands still", LogLevel::Warning));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_FALSE(agent->hasPath());
    // Infinity, not 0, is what keeps a refused walk from reading as arrived.
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());
    // Taken straight after the refusal with no frame between, so the exact comparison below also
    // rules out coasting on from the earlier walk.
    const Vector3 here = agent->transform()->position();
    engine.RunFor(3.0);
    EXPECT_EQ(agent->transform()->position(), here);
    EXPECT_FALSE(Arrived(agent)) << "the game waits for this walk forever, as designed";
}

// The floor ends at x = 8 and z = 6, so the second goal is far outside it, while the third is
// above the floor but 9 m up. The names become part of the test names, so gtest needs them unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Goals, UnreachableGoal,
                         ::testing::Values(UnreachableCase{"InsideSealedRoom", {5, 0, 3}},
                                           UnreachableCase{"FarOffTheMesh", {40, 0, 40}},
                                           UnreachableCase{"HighAboveTheFloor", {0, 9, 0}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(AgentFixture, DisableAndEnableKeepItsPlace) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    engine.RunFor(1.0);
    const Vector3 midway = agent->transform()->position();
    // Makes sure the agent has covered at least 1 m, so that holding its place afterwards means
    // something.
    ASSERT_GT(midway.x, -4.0f);

    agent->SetEnabled(false);
    engine.RunFor(1.0);
    EXPECT_EQ(agent->transform()->position(), midway);
    EXPECT_FALSE(agent->hasPath());
    // With the agent off this reads 0, unlike the infinity of an unreachable goal.
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    LogCapture log;
    EXPECT_FALSE(agent->SetDestination({5, 0, 0}));
    EXPECT_TRUE(log.ContainsFragment("not active", LogLevel::Warning));

    // While it is off, the game places the object by hand (a queue slot).
    const Vector3 slot{-2.0f, 0.0f, 3.0f};
    agent->transform()->SetPosition(slot);
    agent->SetEnabled(true);
    // Time enough to show a jump back to the midway point or a return to the old walk, since
    // disabling dropped that destination.
    engine.RunFor(0.5);
    EXPECT_EQ(agent->transform()->position(), slot) << "enabled where its object stands, and it stays";
    EXPECT_FALSE(agent->hasPath());

    ASSERT_TRUE(agent->SetDestination({-2, 0, -3}));
    ASSERT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 5.0));
    EXPECT_LT(FlatDistance(agent->transform()->position(), {-2, 0, -3}), 0.6f);
}

TEST_F(AgentFixture, ReactivatedObjectWalksEvenIfItWasLeftStopped) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    agent->isStopped = true;
    // Switching the object off and on clears isStopped with no frame run between. If the flag
    // survived, the walk below would be planned but not walked and RunUntil would time out.
    agent->gameObject()->SetActive(false);
    agent->gameObject()->SetActive(true);
    EXPECT_FALSE(agent->isStopped);
    ASSERT_TRUE(agent->SetDestination({0, 0, 0}));
    ASSERT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 5.0));
}

TEST_F(AgentFixture, IsStoppedHoldsAndResumes) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    engine.RunFor(1.0);
    const float left = agent->remainingDistance();

    agent->isStopped = true;
    // One frame lets the stop take effect before the resting place is read; the 0.2 m tolerance on
    // the distance left covers that frame.
    engine.Frame();
    const Vector3 held = agent->transform()->position();
    engine.RunFor(2.0);
    EXPECT_EQ(agent->transform()->position(), held);
    EXPECT_EQ(agent->velocity(), Vector3(0.0f));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_NEAR(agent->remainingDistance(), left, 0.2f);
    EXPECT_FALSE(Arrived(agent));

    // A new destination while stopped is planned but not walked.
    ASSERT_TRUE(agent->SetDestination({5, 0, 2}));
    // Already false without a frame in between, unlike a request to a walking agent, which stays
    // pending until the next frame.
    EXPECT_FALSE(agent->pathPending());
    engine.RunFor(1.0);
    EXPECT_EQ(agent->transform()->position(), held);

    agent->isStopped = false;
    ASSERT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 6.0));
    EXPECT_LT(FlatDistance(agent->transform()->position(), {5, 0, 2}), 0.6f);
}

// A walker with a single waypoint: arrive, pause (stop), resume and head for the same point again.
TEST_F(AgentFixture, HeadingForTheSpotItStandsOnArrivesAtOnce) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-2, 0, 0});
    const Vector3 point{2, 0, 1};
    ASSERT_TRUE(agent->SetDestination(point));
    // Uses a closer limit than Arrived, 0.2 m instead of 0.6 m, and must then wait for the path as
    // well.
    ASSERT_TRUE(engine.RunUntil([&] { return !agent->pathPending() && agent->remainingDistance() < 0.2f; }, 5.0));
    engine.RunFor(1.0);
    const Vector3 there = agent->transform()->position();
    EXPECT_LT(FlatDistance(agent->steeringTarget(), point), 1e-3f);
    // Repeated so that a small shift on each round would add up and show in the final 0.01 m
    // check.
    for (int pause = 0; pause < 3; ++pause) {
        agent->isStopped = true;
        engine.RunFor(0.5);
        // Cleared before the request, because a stopped agent does not report a pending path and
        // the check below expects one.
        agent->isStopped = false;
        ASSERT_TRUE(agent->SetDestination(point));
        EXPECT_TRUE(agent->pathPending());
        // Only 0.1 s is allowed, a handful of frames: enough to plan the path, not to wander off
        // and come back.
        ASSERT_TRUE(engine.RunUntil([&] { return !agent->pathPending() && agent->remainingDistance() < 0.2f; }, 0.1));
    }
    EXPECT_LT(glm::distance(agent->transform()->position(), there), 0.01f);
}

TEST_F(AgentFixture, RebuildClosingTheWayStopsTheAgentAndOpeningItSendsItOn) {
    // A wall across x = 0 with a gap at z = 0 that a plug can close.
    Box({0, 1, -3.6f}, {0.4f, 2, 4.8f});
    // The two walls end at z = -1.2 and z = 1.2, leaving a 2.4 m gap. The plug is 2.6 m long, so
    // in the middle it overlaps each wall by 0.1 m.
    Box({0, 1, 3.6f}, {0.4f, 2, 4.8f});
    auto* plug = Box({0, 1, 7}, {0.4f, 2, 2.6f}); // parked out of the way
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    engine.RunFor(0.5);

    plug->transform()->SetPosition({0, 1, 0});
    ASSERT_TRUE(mesh.Rebuild());
    // The agent reacts to the new mesh when a frame runs, so its state is read after one.
    engine.Frame();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->remainingDistance(), std::numeric_limits<float>::infinity());
    const Vector3 here = agent->transform()->position();
    engine.RunFor(2.0);
    EXPECT_EQ(agent->transform()->position(), here) << "a cut-off agent stands, it does not wander";
    EXPECT_LT(here.x, -1.0f);

    plug->transform()->SetPosition({0, 1, 7});
    ASSERT_TRUE(mesh.Rebuild());
    // No new SetDestination is made: the agent has to remember its goal although it reported no
    // path while cut off.
    ASSERT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 8.0)) << "the same walk goes on once the way opens";
    EXPECT_LT(FlatDistance(agent->transform()->position(), {6, 0, 0}), 0.6f);
}

TEST_F(AgentFixture, RebuildKeepsWalkersWalking) {
    // Stands well off the line z = 0 both before and after its move, so the mesh changes but the
    // route need not.
    auto* box = Box({6, 1, 5}, {1, 2, 1});
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-6, 0, 0});
    ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
    engine.RunFor(1.0);
    const Vector3 before = agent->transform()->position();
    box->transform()->SetPosition({6, 1, -5});
    ASSERT_TRUE(mesh.Rebuild());
    engine.Frame();
    // One frame of walking is far less than 0.2 m, so a snap to some other place on the new mesh
    // would be caught.
    EXPECT_LT(FlatDistance(agent->transform()->position(), before), 0.2f);
    EXPECT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 6.0));
}

TEST_F(AgentFixture, DestinationGivenBeforeTheMeshWaitsForIt) {
    NavMeshAgent* agent = Agent({-5, 0, 0});
    // Accepted although nothing is built yet: with no mesh the goal cannot be judged unreachable,
    // so the request stays pending until Build.
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    engine.RunFor(0.5);
    EXPECT_TRUE(agent->pathPending());
    EXPECT_FALSE(Arrived(agent));
    EXPECT_EQ(agent->transform()->position(), Vector3(-5, 0, 0));
    ASSERT_TRUE(mesh.Build());
    EXPECT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 6.0));
}

TEST_F(AgentFixture, MovingTheObjectByHandTakesTheAgentAlong) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
    engine.RunFor(0.5);
    // From here the goal is sqrt(4 + 16) = 4.47 m away. The walk must go on from the new place
    // with the same destination.
    agent->transform()->SetPosition({3, 0, 4});
    engine.Frame();
    EXPECT_LT(FlatDistance(agent->transform()->position(), {3, 0, 4}), 0.2f);
    ASSERT_TRUE(engine.RunUntil([&] { return Arrived(agent); }, 4.0));
    EXPECT_LT(FlatDistance(agent->transform()->position(), {5, 0, 0}), 0.6f);

    LogCapture log;
    const Vector3 there = agent->transform()->position();
    EXPECT_FALSE(agent->Warp({40, 0, 40}));
    EXPECT_EQ(agent->transform()->position(), there);
    // Half a metre above the floor is near enough: the agent is set down at y = 0 and its path is
    // dropped. The refused warp before it changes nothing.
    EXPECT_TRUE(agent->Warp({-3, 0.5f, -3}));
    EXPECT_EQ(agent->transform()->position(), Vector3(-3, 0, -3));
    EXPECT_FALSE(agent->hasPath());
    engine.RunFor(0.5);
    EXPECT_EQ(agent->transform()->position(), Vector3(-3, 0, -3));
}

TEST_F(AgentFixture, WithoutUpdateRotationTheObjectKeepsItsHeading) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({-5, 0, 0});
    agent->updateRotation = false;
    const Quaternion heading = agent->transform()->rotation();
    ASSERT_TRUE(agent->SetDestination({5, 0, 3}));
    engine.RunFor(1.0);
    // Proves that it did walk; an unchanged heading would mean nothing for an agent standing
    // still.
    EXPECT_GT(agent->transform()->position().x, -4.0f);
    EXPECT_EQ(agent->transform()->rotation(), heading);
}

TEST_F(AgentFixture, TurningIsLimitedByAngularSpeed) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = Agent({0, 0, 0});
    agent->angularSpeed = 90.0f;
    agent->transform()->SetEulerAngles({0, 0, 0}); // facing +z
    ASSERT_TRUE(agent->SetDestination({0, 0, -5})); // straight behind
    engine.RunFor(0.5);
    // At 90 degrees a second, half a second allows 45 degrees, plus 1 of tolerance. The full turn
    // is 180, so the limit is still at work here; the lower bound shows that it turns at all.
    // Quaternion(1, 0, 0, 0) is the identity, w first.
    const float turned = math::Angle(agent->transform()->rotation(), Quaternion(1, 0, 0, 0));
    EXPECT_GT(turned, 20.0f);
    EXPECT_LE(turned, 46.0f);
}

TEST_F(AgentFixture, CrossingAgentsBothArrive) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* a = Agent({-6, 0, 0}, "A");
    NavMeshAgent* b = Agent({6, 0, 0}, "B");
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-6, 0, 0}));
    // Starts above any distance possible on this floor, so the first frame replaces it.
    float closest = 100.0f;
    // Stops early once both have arrived; otherwise 600 frames is the limit.
    for (int i = 0; i < 600 && !(Arrived(a) && Arrived(b)); ++i) {
        engine.Frame();
        closest = std::min(closest, FlatDistance(a->transform()->position(), b->transform()->position()));
    }
    EXPECT_TRUE(Arrived(a));
    EXPECT_TRUE(Arrived(b));
    // They start head on along one line, so walking straight through each other would bring this
    // close to 0.
    EXPECT_GT(closest, 0.6f) << "they step round each other";
}

// A body that walks by itself (the player): the walkers keep round it, standing or crossing
// their way, and the crowd never moves it, even where the mesh does not reach.
TEST_F(AgentFixture, WalkersKeepRoundABodyThatMovesItself) {
    ASSERT_TRUE(mesh.Build());
    struct Case {
        const char* name;
        Vector3 from;
        Vector3 step; ///< metres it walks each frame
        float lane;   ///< where across the floor the walkers walk
    };
    const Case cases[] = {
        {"standing in the way", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"walking against them", {5.0f, 0.0f, 0.1f}, {-0.05f, 0.0f, 0.0f}, 0.0f},
        {"crossing their way", {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.05f}, 0.0f},
        // Pressed to the mesh's edge, avoidance alone would keep them standing behind it.
        {"standing in a lane by the edge", {0.0f, 0.0f, -5.3f}, {0.0f, 0.0f, 0.0f}, -5.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshAgent* body = Agent(c.from, "Player");
        body->followsObject = true;
        body->radius = 0.35f;
        std::vector<NavMeshAgent*> walkers;
        for (float z : {c.lane - 0.3f, c.lane, c.lane + 0.3f}) {
            z = std::max(z, -5.5f);
            walkers.push_back(Agent({-6.0f, 0.0f, z}));
            walkers.back()->radius = 0.25f;
            ASSERT_TRUE(walkers.back()->SetDestination({6.0f, 0.0f, z}));
        }
        Vector3 at = c.from;
        float closest = 100.0f;
        for (int i = 0; i < 900; ++i) {
            if (i < 200) at += c.step;
            body->transform()->SetPosition(at);
            engine.Frame();
            ASSERT_EQ(body->transform()->position(), at) << "the crowd moved it, frame " << i;
            for (NavMeshAgent* w : walkers) closest = std::min(closest, FlatDistance(w->transform()->position(), at));
        }
        for (NavMeshAgent* w : walkers) EXPECT_TRUE(Arrived(w)) << "they walk on once past it";
        EXPECT_GT(closest, 0.5f) << "no walker walks through it (the radii add to 0.6)";
        EXPECT_FALSE(body->SetDestination({6.0f, 0.0f, 0.0f})) << "it goes nowhere of itself";
        for (NavMeshAgent* w : walkers) Destroy(w->gameObject());
        Destroy(body->gameObject());
        engine.Frame();
    }
}

TEST(AgentDeterminism, SameSceneSameSteps) {
    // Each call builds and tears down its own engine, and only plain positions are returned, since
    // the agent pointers are of no use after that.
    auto run = [] {
        Engine engine;
        auto* floor = GameObject::Create("Floor")->AddComponent<NavMeshSurface>();
        floor->size = {16, 0, 12};
        auto* box = GameObject::Create("Box")->AddComponent<NavMeshObstacle>();
        box->size = {2, 2, 3};
        engine.GetService<NavMesh>().Build();
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 6; ++i) {
            GameObject* go = GameObject::Create("Agent");
            // Starts run from z = -4 to 3.5 and goals from z = 4 to -3.5, so the routes cross near
            // the box in the middle and the agents have to deal with each other.
            go->transform()->SetPosition({-6.0f, 0.0f, -4.0f + 1.5f * static_cast<float>(i)});
            agents.push_back(go->AddComponent<NavMeshAgent>());
            agents.back()->SetDestination({6.0f, 0.0f, 4.0f - 1.5f * static_cast<float>(i)});
        }
        engine.RunFor(3.0);
        std::vector<Vector3> positions;
        for (auto* a : agents) positions.push_back(a->transform()->position());
        return positions;
    };
    // Floats are compared exactly, so any difference in the order or size of steps between the two
    // runs fails.
    EXPECT_EQ(run(), run());
}

} // namespace
