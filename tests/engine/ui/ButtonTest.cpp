/*
 * Checks that a press and release on a button raise its click event, and when the button must stay
 * silent. The fixture builds an engine, a canvas and one centred button; the tests feed raw
 * pointer events to the event system, which finds the target and leads to the button's listeners.
 * The engine must stay the first member, because the event system is fetched from it while the
 * members are initialised in order.
 */
#include "engine/core/Engine.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Counter : public Component {
public:
    int hits = 0;
    void Hit() { ++hits; }
};

class ButtonFixture : public ::testing::Test {
protected:
    Engine engine;
    EventSystem& events = engine.GetService<EventSystem>();
    Canvas* canvas = UiBuilder::MakeCanvas("Hud");
    Button* button = UiBuilder::MakeButton("Hand", canvas->transform(), RectSpec::Centered({200, 100}), "Use");

    // The button spans x 860..1060 and y 490..590 on a 1920 x 1080 screen, so this point is its
    // centre.
    void Tap() {
        events.PointerDown(0, {960, 540});
        events.PointerUp(0, {960, 540});
    }
};

TEST_F(ButtonFixture, RemoveAllListenersDropsCodeActionsAndKeepsSceneWiring) {
    auto* counter = GameObject::Create("Target")->AddComponent<Counter>();
    button->onClick.AddPersistentListener(counter, &Counter::Hit);
    int codeHits = 0;
    button->onClick.AddListener([&] { ++codeHits; });

    Tap();
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(codeHits, 1);

    // Only the lambda goes; the persistent listener still counts the next tap.
    button->onClick.RemoveAllListeners();
    Tap();
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(codeHits, 1);

    // A listener added again after the purge runs once per click, not once per add before it.
    button->onClick.AddListener([&] { ++codeHits; });
    Tap();
    EXPECT_EQ(codeHits, 2);
}

TEST_F(ButtonFixture, ClickIsDeliveredThroughTheLabelAndOnlyWhileInteractable) {
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->transform()->Find("Text")->gameObject()->GetComponent<Text>()->raycastTarget = true;
    Tap(); // hits the label, delivered to the button above it
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentState(), Selectable::SelectionState::Disabled);
    EXPECT_EQ(button->TintColor(), button->colors.disabledColor);

    button->interactable = true;
    events.PointerDown(0, {960, 540});
    EXPECT_EQ(button->currentState(), Selectable::SelectionState::Pressed);
    button->gameObject()->SetActive(false); // pressed, then hidden: no click on release
    events.PointerUp(0, {960, 540});
    EXPECT_EQ(clicks, 1);
    // Hiding must also clear the pressed state, or the button would come back looking held down.
    button->gameObject()->SetActive(true);
    EXPECT_EQ(button->currentState(), Selectable::SelectionState::Normal);
}

// The listener empties the event that is running it, so the invocation must survive losing its
// list. The second tap finds no button.
TEST_F(ButtonFixture, AClickThatHidesItsOwnButtonIsSafe) {
    int clicks = 0;
    button->onClick.AddListener([&] {
        ++clicks;
        button->gameObject()->SetActive(false);
        button->onClick.RemoveAllListeners();
    });
    Tap();
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(events.IsPointerOverUI(0));
}

} // namespace
