/*
 * Checks when trigger enter and exit calls go out, to which side and in what order. The fixture
 * places a trigger zone and a kinematic mover outside it, and gives both a component that writes
 * its calls into one shared list. Tests move or switch off objects, then empty the list with Take
 * and compare it, so each check covers only the calls since the previous one. Listeners are cut
 * off from the list before the fixture's members are destroyed.
 */
#include "PhysicsScene.hpp"

#include <string>
#include <vector>

using namespace physics_test;

namespace {

/// Records trigger calls as "enter:<other>" / "exit:<other>", on whatever object it sits.
class TriggerLog : public Component {
public:
    // Not owned. While it is null, calls are ignored, which is how TearDown silences a listener.
    std::vector<std::string>* out = nullptr;
    void OnTriggerEnter(Collider* other) override {
        if (out) out->push_back(name() + " enter:" + other->name());
    }
    void OnTriggerExit(Collider* other) override {
        if (out) out->push_back(name() + " exit:" + other->name());
    }
};

class Triggers : public PhysicsScene {
protected:
    std::vector<std::string> calls;
    BoxCollider* zone = nullptr;
    Rigidbody* mover = nullptr;

    void SetUp() override {
        // Spans -1 to 1 on each axis, so the mover at x = 5 starts well clear of it.
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
        zone->isTrigger = true;
        Listen(zone->gameObject());
        mover = BodyBox("Mover", {5, 0, 0}, Vector3(0.5f), true);
        Listen(mover->gameObject());
    }

    void Listen(GameObject* go) {
        listeners.push_back(go->AddComponent<TriggerLog>());
        listeners.back()->out = &calls;
    }

    // The engine outlives `calls`; its teardown still ends contacts.
    void TearDown() override {
        for (Ref<TriggerLog>& listener : listeners)
            if (listener) listener->out = nullptr;
    }

    // Held as Ref because a test may destroy a listening object; TearDown skips entries that no
    // longer test as true.
    std::vector<Ref<TriggerLog>> listeners;

    // Returns the recorded calls and leaves the list empty in one step.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

TEST_F(Triggers, EnterAndExitOnceEachToBothSides) {
    engine.Frame();
    EXPECT_TRUE(Take().empty());

    mover->transform()->SetPosition({0.5f, 0, 0});
    RunSeconds(0.5);
    // Order counts: the zone hears first and then the mover. Running for half a second also shows
    // that the enter is not repeated while they overlap.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter:Mover", "Mover enter:Zone"}));

    mover->transform()->SetPosition({-0.5f, 0.2f, 0}); // still inside
    RunSeconds(0.5);
    EXPECT_TRUE(Take().empty());

    mover->transform()->SetPosition({5, 0, 0});
    RunSeconds(0.5);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit:Mover", "Mover exit:Zone"}));
}

TEST_F(Triggers, ExitWhenEitherSideIsDisabledDeactivatedOrDestroyed) {
    struct Case {
        const char* how;
        std::vector<std::string> expected;
    };
    // Disabling a collider leaves its object active, so both sides hear the exit. An object that
    // is deactivated or destroyed hears nothing itself, and only the other side is told.
    const std::vector<Case> cases = {
        {"disable mover collider", {"Zone exit:Mover", "Mover exit:Zone"}},
        {"deactivate mover", {"Zone exit:Mover"}},
        {"destroy mover", {"Zone exit:Mover"}},
        {"disable zone collider", {"Zone exit:Mover", "Mover exit:Zone"}},
        {"deactivate zone", {"Mover exit:Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Null only after the case that destroyed the mover; the new one needs its own listener.
        if (!mover) {
            mover = BodyBox("Mover", {5, 0, 0}, Vector3(0.5f), true);
            Listen(mover->gameObject());
        }
        mover->transform()->SetPosition({0, 0, 0});
        RunSeconds(0.1);
        // Both enter calls must have arrived, or there would be no contact for the case to end.
        ASSERT_EQ(Take().size(), 2u);

        const std::string how = c.how;
        if (how == "disable mover collider") mover->GetComponent<BoxCollider>()->SetEnabled(false);
        if (how == "deactivate mover") mover->gameObject()->SetActive(false);
        if (how == "destroy mover") Destroy(mover->gameObject());
        if (how == "disable zone collider") zone->SetEnabled(false);
        if (how == "deactivate zone") zone->gameObject()->SetActive(false);
        // No frame has run since the change, so the exit must be sent from within that call and
        // not at the next step.
        EXPECT_EQ(Take(), c.expected) << "delivered at once";
        RunSeconds(0.1);
        EXPECT_TRUE(Take().empty()) << "and never again";

        // Put things back for the next case.
        zone->SetEnabled(true);
        zone->gameObject()->SetActive(true);
        if (how == "destroy mover") {
            // The object was destroyed, so the pointer must not be used again; null makes the next
            // case build a new mover.
            mover = nullptr;
        } else {
            mover->GetComponent<BoxCollider>()->SetEnabled(true);
            mover->gameObject()->SetActive(true);
            mover->transform()->SetPosition({5, 0, 0});
        }
        RunSeconds(0.1);
        // Throws away whatever the restoring caused, so the next case starts with an empty list.
        Take();
    }
}

TEST_F(Triggers, StaticCollidersDoNotSetOffTriggers) {
    // Spans x from 0 to 1 and so overlaps the zone, but neither object has a Rigidbody.
    BoxCollider* shelf = Box("Shelf", {0.5f, 0, 0});
    Listen(shelf->gameObject());
    RunSeconds(0.2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Triggers, FallingBodyAndWalkingPlayerSetThemOff) {
    Floor();
    // The zone now spans y from 0 to 2. A crate of size 0.5 resting on the floor has its centre at
    // 0.25 and stays inside, so no exit follows.
    zone->transform()->SetPosition({0, 1, 0});
    Rigidbody* crate = BodyBox("Crate", {0, 5, 0}, Vector3(0.5f));
    Listen(crate->gameObject());
    RunSeconds(2.0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter:Crate", "Crate enter:Zone"})) << "crate rests inside";

    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition({-4, 0, 0});
    auto* controller = player->AddComponent<CharacterController>();
    Listen(player);
    // Sixty moves of 0.05 carry the player from x = -4 to about -1, the zone's near face, so the
    // capsule reaches inside while its centre is at the edge.
    for (int i = 0; i < 60; ++i) {
        controller->Move({0.05f, -0.1f, 0.0f});
        engine.Frame();
    }
    const auto entered = Take();
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0], "Zone enter:Player");
}

TEST_F(Triggers, ACallbackThatDisablesTheOtherSideIsSafe) {
    class Killer : public Component {
    public:
        // Changes the scene while trigger calls are still being delivered, and switches off the
        // very object that is waiting for its own enter call.
        void OnTriggerEnter(Collider* other) override { other->gameObject()->SetActive(false); }
    };
    zone->gameObject()->AddComponent<Killer>();
    // Covers the same space as the first zone, so the mover reaches both in the same step.
    BoxCollider* secondZone = Box("Second", {0, 0, 0}, Vector3(2.0f));
    secondZone->isTrigger = true;
    Listen(secondZone->gameObject());

    mover->transform()->SetPosition({0, 0, 0});
    RunSeconds(0.2);
    // The mover is switched off as it enters the first zone: that contact ends at
    // once, and the second zone, whose enter never went out, hears nothing.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter:Mover", "Zone exit:Mover"}));
    EXPECT_FALSE(mover->gameObject()->activeSelf());
    RunSeconds(0.2);
    EXPECT_TRUE(Take().empty());
}

} // namespace
