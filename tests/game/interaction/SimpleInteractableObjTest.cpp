/*
 * Checks how a SimpleInteractableObj offers its action on the shared hand button and what a press
 * then does. The fixture builds a HUD with the button and a controls group, plus a sign whose
 * three events write into one list. Tests call Interact directly, with no ray or frame involved,
 * then invoke the button's onClick and compare the list, the button and the controls' alpha. A
 * press has an effect only after Interact has put a listener on the button.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;
using game::SimpleInteractableObj;

namespace {

class Generic : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    Button* hand = nullptr;
    CanvasGroup* controls = nullptr;
    SimpleInteractableObj* sign = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        GameObject* hud = GameObject::Create("HUD");
        hand = GameObject::Create("Hand", hud->transform())->AddComponent<Button>();
        hand->gameObject()->SetActive(false);
        controls = GameObject::Create("Controls", hud->transform())->AddComponent<CanvasGroup>();
        auto* ui = hud->AddComponent<game::UIHandler>();
        ui->interactHandBtn = hand;
        ui->controlsCG = controls;

        sign = GameObject::Create("OpenSign")->AddComponent<SimpleInteractableObj>();
        sign->instantInteractEvent.AddPersistentListener([this] { events.push_back("instant"); });
        sign->interactEvent.AddPersistentListener([this] {
            // Records the alpha at the moment the action runs, which shows whether the controls
            // were hidden before or after it. The cast drops fractions, so a half-faded 0.5 would
            // read as 0.
            events.push_back("interact alpha " + std::to_string(static_cast<int>(controls->alpha)));
        });
        sign->instantNonInteractEvent.AddPersistentListener([this] { events.push_back("left"); });
    }

    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

TEST_F(Generic, PressingTheHandButtonRunsTheActionAndWithdrawsTheButton) {
    sign->Interact();
    EXPECT_EQ(Take(), (std::vector<std::string>{"instant"}));
    ASSERT_TRUE(hand->gameObject()->activeSelf());

    // Invoking onClick acts as the press; it runs the listener that Interact added.
    hand->onClick.Invoke();
    EXPECT_EQ(Take(), (std::vector<std::string>{"interact alpha 0"})) << "controls hidden before the action";
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(hand->onClick.ListenerCount(), 0u);
    EXPECT_FLOAT_EQ(controls->alpha, 0.0f) << "whatever the action opened shows them again";

    sign->NonInteract();
    EXPECT_EQ(Take(), (std::vector<std::string>{"left"}));
}

TEST_F(Generic, CanChangeOffKeepsTheControlsShown) {
    // With this off the press still runs the action, but the alpha recorded during it stays 1.
    sign->canChange = false;
    sign->Interact();
    hand->onClick.Invoke();
    EXPECT_EQ(Take(), (std::vector<std::string>{"instant", "interact alpha 1"}));
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f);
}

TEST_F(Generic, WithoutSimpleInteractTheHandButtonNeverShows) {
    // Turns off just the button offer: Interact still raises the instant event, even with an
    // instruction text set.
    sign->canSimpleInteract = false;
    sign->instructionString = "Open your shop.";
    sign->Interact();
    EXPECT_EQ(Take(), (std::vector<std::string>{"instant"}));
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_EQ(hand->onClick.ListenerCount(), 0u);
}

TEST_F(Generic, APressAfterTheObjectIsGoneDoesNothing) {
    sign->Interact();
    // No frame runs between the destruction and the press, and the button has not been told to
    // withdraw, so the press itself must cope with the object being gone.
    Destroy(sign->gameObject());
    hand->onClick.Invoke();
    EXPECT_EQ(Take(), (std::vector<std::string>{"instant"}));
}

} // namespace
