/*
 * Runs the small world of BuildTestScene through whole seconds of game time and checks the outcome
 * instead of the steps. A fixture builds engine, scene and mesh reference anew for each test.
 * Tests that need paths call NavMesh::Build themselves, since the mesh has to see the obstacles
 * where they stand at that moment. The last test bypasses the fixture, because it needs two
 * engines one after the other to compare their results.
 */
#include "tests/engine/world/TestScene.hpp"

#include "engine/core/Log.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;
using testscene::BuildTestScene;
using testscene::TestScene;
using testscene::TestSceneDef;

namespace {

// A pending path rules arrival out, so a short distance read before the route is known does not
// end the walk early.
bool Arrived(const NavMeshAgent* agent) {
    return agent->isActiveAndEnabled() && agent->gameObject()->activeInHierarchy() &&
           agent->remainingDistance() < 0.6f && !agent->pathPending();
}

float FlatDistance(Vector3 a, Vector3 b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

// The members initialise in the order they are declared: BuildTestScene needs a running engine and
// a filled def, so both must stay above scene.
class WorldFixture : public ::testing::Test {
protected:
    Engine engine;
    TestSceneDef def;
    TestScene scene = BuildTestScene(def);
    NavMesh& mesh = engine.GetService<NavMesh>();
};

TEST_F(WorldFixture, DroppedBoxesSettleIntoAPileOnTheFloor) {
    engine.RunFor(4.0);
    float highest = 0.0f;
    for (Rigidbody* box : scene.boxes) {
        const Vector3 p = box->transform()->position();
        EXPECT_GE(p.y, def.boxSize * 0.5f - 0.02f) << box->name() << " sank into the floor";
        EXPECT_LT(FlatDistance(p, def.pileAt), 1.5f) << box->name() << " rolled away";
        EXPECT_LT(glm::length(box->velocity()), 0.05f) << box->name() << " is still moving";
        highest = std::max(highest, p.y);
    }
    // A box lying on the floor has its centre at about 0.25, one on top of another at about 0.75,
    // so 0.5 tells the two apart.
    EXPECT_GT(highest, def.boxSize) << "at least one box rests on another";
}

TEST_F(WorldFixture, AgentWalksAroundTheShelfIntoTheGoalTrigger) {
    ASSERT_TRUE(mesh.Build());
    NavMeshAgent* agent = scene.agent;
    ASSERT_TRUE(agent->SetDestination(scene.goal));
    const Vector3 shelf = scene.shelf->transform()->position();
    const Vector3 half = def.shelfSize * 0.5f;
    float walked = 0.0f;
    Vector3 last = agent->transform()->position();
    for (int frame = 0; frame < 60 * 15 && !Arrived(agent); ++frame) {
        engine.Frame();
        const Vector3 p = agent->transform()->position();
        walked += glm::distance(p, last);
        last = p;
        // The shelf reaches 0.6 in x and 4 in z from its centre, so the agent's centre must stay
        // out of a 0.8 by 4.2 half-size zone.
        ASSERT_FALSE(std::abs(p.x - shelf.x) < half.x + 0.2f && std::abs(p.z - shelf.z) < half.z + 0.2f)
            << "walked through the shelf at " << p.x << ", " << p.z;
    }
    ASSERT_TRUE(Arrived(agent));
    EXPECT_LT(agent->remainingDistance(), 0.6f);
    // The straight way is 12 long, so more than 13 must have been walked.
    EXPECT_GT(walked, FlatDistance(def.agentStart, def.goal) + 1.0f) << "went round, not through";
    engine.RunFor(0.5);
    EXPECT_EQ(scene.goalTrigger->enters, 1);
    EXPECT_EQ(scene.goalTrigger->exits, 0);
    EXPECT_EQ(scene.goalTrigger->lastEntered.get(), agent->GetComponent<CapsuleCollider>());
}

TEST_F(WorldFixture, SettledPileIsCarvedOutOfTheMesh) {
    // The boxes are obstacles too, so they must come to rest before Build or the hole would be cut
    // where they hung.
    engine.RunFor(4.0);
    ASSERT_TRUE(mesh.Build());
    NavMeshHit hit;
    Vector3 pile{0.0f};
    for (Rigidbody* box : scene.boxes) pile += box->transform()->position() / static_cast<float>(scene.boxes.size());
    EXPECT_FALSE(mesh.SamplePosition({pile.x, 0.0f, pile.z}, hit, 0.1f));

    NavMeshPath path;
    ASSERT_TRUE(mesh.CalculatePath(def.pileAt + Vector3(-2.5f, 0, 0), def.pileAt + Vector3(2.5f, 0, 0), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A straight path would have just its two ends as corners; a third shows that it bends round
    // the pile.
    EXPECT_GT(path.corners.size(), 2u);
}

TEST_F(WorldFixture, SignTweenChainRunsStageAfterStage) {
    // Three stages of 0.5 s end at about 1.5 s, which leaves half a second to spare.
    engine.RunFor(2.0);
    testscene::SignChain* sign = scene.sign;
    ASSERT_EQ(sign->stages, (std::vector<std::string>{"raised", "turned", "shrunk"}));
    // Each stage takes its duration, plus at most a few frames to hand over to the next.
    double previous = 0.0;
    for (std::size_t i = 0; i < sign->stageTimes.size(); ++i) {
        const double took = sign->stageTimes[i] - previous;
        EXPECT_GE(took, sign->stepSeconds - 1e-4) << sign->stages[i];
        EXPECT_LE(took, sign->stepSeconds + 3.0 / 60.0) << sign->stages[i];
        previous = sign->stageTimes[i];
    }
    Transform* t = sign->transform();
    EXPECT_NEAR(glm::distance(t->position(), def.signAt + sign->raiseBy), 0.0f, 1e-4f);
    EXPECT_NEAR(math::Angle(t->rotation(), math::Euler(0.0f, sign->turnDeg, 0.0f)), 0.0f, 0.01f);
    EXPECT_NEAR(t->localScale().x, sign->scaleTo, 1e-5f);
}

TEST(WorldDeterminism, SameSceneSameOutcome) {
    auto run = [] {
        Engine engine;
        TestScene scene = BuildTestScene();
        engine.GetService<NavMesh>().Build();
        scene.agent->SetDestination(scene.goal);
        engine.RunFor(5.0);
        std::vector<Vector3> poses{scene.agent->transform()->position(), scene.sign->transform()->position()};
        for (Rigidbody* box : scene.boxes) poses.push_back(box->transform()->position());
        return poses;
    };
    // Each call creates and destroys its own engine, and the positions are compared without
    // tolerance, so the smallest drift fails.
    EXPECT_EQ(run(), run());
}

} // namespace
