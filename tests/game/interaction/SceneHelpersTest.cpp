// The small scene helpers: tag-filtered triggers, enable/disable actions, the delayed hide and the
// pulsing transparency.
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/interaction/DisableObjectafterDelay.hpp"
#include "game/interaction/EnableDisableEvents.hpp"
#include "game/interaction/MaterialTransparencyOscillation.hpp"
#include "game/interaction/TriggerEnterExit.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

class Helpers : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    // Listeners registered by the tests append here through a captured this; Take drains it
    // between steps.
    std::vector<std::string> events;

    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

TEST_F(Helpers, TriggerVolumeAnswersOnlyToItsTags) {
    GameObject* door = GameObject::Create("DoorZone");
    auto* zone = door->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    zone->size = Vector3(2.0f);
    auto* trigger = door->AddComponent<game::TriggerEnterExit>();
    // The two tags differ on purpose: each walker matches one filter and fails the other, so a
    // mixed-up tag would show in the steps below.
    trigger->EnterTag = "Customer";
    trigger->ExitTag = "Player";
    trigger->TriggerEnterEvent.AddPersistentListener([this] { events.push_back("enter"); });
    trigger->TriggerExitEvent.AddPersistentListener([this] { events.push_back("exit"); });

    auto walker = [&](const std::string& name, const std::string& tag) {
        GameObject* go = GameObject::Create(name);
        go->tag = tag;
        // Starts well clear of the zone, which reaches from x -1 to 1, so no overlap exists before
        // the first step.
        go->transform()->SetPosition({10.0f, 0.0f, 0.0f});
        go->AddComponent<BoxCollider>()->size = Vector3(0.5f);
        // A kinematic body is not moved by gravity or contacts, so the walker stays where the test
        // puts it.
        go->AddComponent<Rigidbody>()->isKinematic = true;
        return go;
    };
    GameObject* customer = walker("Customer", "Customer");
    GameObject* player = walker("Player", "Player");
    // Runs with both walkers outside; a false event here would turn up in the first step's list.
    engine.RunFor(0.2);

    const struct {
        GameObject* who;
        Vector3 to;
        std::vector<std::string> heard;
    } steps[] = {
        {customer, {0, 0, 0}, {"enter"}}, // enters with the enter tag
        {customer, {10, 0, 0}, {}},       // leaves without the exit tag
        {player, {0, 0, 0}, {}},          // enters without the enter tag
        {player, {10, 0, 0}, {"exit"}},   // leaves with the exit tag
    };
    for (const auto& step : steps) {
        step.who->transform()->SetPosition(step.to);
        // Setting the position is a jump, and the overlap is noticed once the engine runs, so time
        // must pass before the events are read.
        engine.RunFor(0.2);
        EXPECT_EQ(Take(), step.heard) << step.who->name << " to x " << step.to.x;
    }
}

TEST_F(Helpers, EnableDisableEventsFollowTheComponentAndSwallowOnlyDisableFaults) {
    GameObject* panel = GameObject::Create("Panel");
    // Deactivated before the component is added, so both listeners are in place when the first
    // enable comes.
    panel->SetActive(false);
    auto* hooks = panel->AddComponent<game::EnableDisableEvents>();
    hooks->Onenable.AddPersistentListener([this] { events.push_back("on"); });
    hooks->Ondisable.AddPersistentListener([this] { events.push_back("off"); });

    panel->SetActive(true);
    panel->SetActive(false);
    // The panel is inactive at this point, so these direct calls raise the events without a change
    // of active state; that accounts for the second "on" and "off".
    hooks->ENABLE();
    hooks->DISABLE();
    EXPECT_EQ(Take(), (std::vector<std::string>{"on", "off", "on", "off"}));

    hooks->Ondisable.AddPersistentListener([] { throw std::runtime_error("target gone"); });
    panel->SetActive(true);
    // The same throwing listener is reached in two ways. Deactivation must swallow its exception,
    // while a direct DISABLE passes it on to the caller.
    EXPECT_NO_THROW(panel->SetActive(false));
    EXPECT_THROW(hooks->DISABLE(), std::runtime_error);
}

TEST_F(Helpers, DelayedHideRestartsItsFullDelayEachTimeTheObjectShows) {
    GameObject* popup = GameObject::Create("Popup");
    popup->SetActive(false);
    popup->AddComponent<game::DisableObjectafterDelay>()->delay = 3.0f;

    popup->SetActive(true);
    engine.RunFor(1.0);
    popup->SetActive(false); // hidden early
    popup->SetActive(true);
    // Counting from the first show, the original delay would end at 3.0 s. The second show at 1.0
    // s moves the end to 4.0 s, so the popup is still up at 3.5 s and gone at 4.1 s.
    engine.RunFor(2.5);
    EXPECT_TRUE(popup->activeSelf()) << "the first routine stopped with the object";
    engine.RunFor(0.6);
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(Helpers, PingPongRisesAndFalls) {
    using game::MaterialTransparencyOscillation;
    // Seconds times speed runs along a triangle wave of period 2 that peaks at odd values. For 7.0
    // s at speed 0.5 the product is 3.5, halfway down from the peak at 3, which gives 0.5.
    const struct {
        double seconds;
        float speed;
        float value;
    } cases[] = {{0.0, 1, 0}, {0.5, 1, 0.5f}, {1.0, 1, 1}, {1.5, 1, 0.5f}, {2.0, 1, 0},
                 {3.0, 1, 1}, {0.5, 2, 1},    {0.25, 2, 0.5f}, {7.0, 0.5f, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(MaterialTransparencyOscillation::PingPong(c.seconds, c.speed), c.value, 1e-5f)
            << c.seconds << " s at " << c.speed;
}

TEST_F(Helpers, PulsingAlphaStartsAfterTwoSecondsAndKeepsTheColour) {
    GameObject* glass = GameObject::Create("Arrow");
    auto* renderer = glass->AddComponent<MeshRenderer>();
    // The three colour channels differ, so the final checks would catch a swapped or overwritten
    // one. The alpha of 0.5 lies between the two limits set below.
    renderer->material.color = Color(0.2f, 0.4f, 0.6f, 0.5f);
    auto* pulse = glass->AddComponent<game::MaterialTransparencyOscillation>();
    pulse->minAlpha = 0.2f;
    pulse->maxAlpha = 1.0f;

    // Stops just short of the two-second start, so the alpha must still be the one set above.
    engine.RunFor(1.9);
    EXPECT_FLOAT_EQ(renderer->material.color.a, 0.5f) << "nothing changes before the material is known";

    engine.RunUntil([] { return Time::time() >= 2.999; }, 5.0);
    engine.Frame(); // a frame at a whole odd second
    // First compares with the formula at the current clock reading, which holds wherever the frame
    // landed.
    EXPECT_NEAR(renderer->material.color.a, pulse->minAlpha + (pulse->maxAlpha - pulse->minAlpha) *
                                                game::MaterialTransparencyOscillation::PingPong(Time::time(), 1.0f),
                1e-5f);
    // Checks the peak without calling PingPong: 0.2 + 0.8 * 1 = 1.0. Alpha moves 0.8 per second,
    // so the tolerance allows the frame to be about 0.06 s off the whole second.
    EXPECT_NEAR(renderer->material.color.a, 1.0f, 0.05f);
    // One second on, near time 4, the wave is back at 0 and alpha at its minimum.
    engine.RunFor(1.0);
    EXPECT_NEAR(renderer->material.color.a, 0.2f, 0.05f) << "whole even second";
    EXPECT_FLOAT_EQ(renderer->material.color.r, 0.2f);
    EXPECT_FLOAT_EQ(renderer->material.color.g, 0.4f);
    EXPECT_FLOAT_EQ(renderer->material.color.b, 0.6f);
}

} // namespace
