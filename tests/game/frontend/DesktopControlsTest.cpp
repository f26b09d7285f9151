#include "engine/core/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/DesktopControls.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/localisation/ImageLocalisation.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace engine;

namespace {

/// Three action buttons under a controls group, a pause button and one closable panel.
class DesktopKeys : public ::testing::Test {
protected:
    // Members are built in this order: the engine has to exist before its input service and the
    // canvas, and the canvas before the controls placed on it.
    Engine engine;
    InputSystem& input = engine.GetService<InputSystem>();
    Canvas* canvas = UiBuilder::MakeCanvas("HUD");
    CanvasGroup* controls = UiBuilder::MakeRect("Controls", canvas->transform(), RectSpec::Stretch())
                                ->gameObject()
                                ->AddComponent<CanvasGroup>();
    std::map<std::string, int> clicks;
    game::DesktopControls* keys = GameObject::Create("Keys")->AddComponent<game::DesktopControls>();
    GameObject* panel = nullptr;

    Button* MakeButton(const std::string& name, Transform* parent, Vector2 at) {
        Button* b = UiBuilder::MakeButton(name, parent, RectSpec::Centered({100.0f, 100.0f}, at), name);
        // The name is captured by value because the listener outlives this call.
        b->onClick.AddListener([this, name] { ++clicks[name]; });
        return b;
    }

    void SetUp() override {
        keys->hand = MakeButton("Hand", controls->transform(), {600.0f, -300.0f});
        keys->dropBox = MakeButton("Drop", controls->transform(), {400.0f, -300.0f});
        keys->disposeBox = MakeButton("Bin", controls->transform(), {200.0f, -300.0f});
        keys->pause = MakeButton("Pause", canvas->transform(), {800.0f, 400.0f});
        panel = UiBuilder::MakePanel("Panel", canvas->transform(), RectSpec::Centered({400.0f, 300.0f}))->gameObject();
        keys->panels.emplace_back(panel);
        keys->closeButtons.emplace_back(MakeButton("Close", panel->transform(), {0.0f, 0.0f}));
        // The panel starts closed, so Esc means pause until a test opens it, and the frame lets
        // the new components start before any input arrives.
        panel->SetActive(false);
        engine.Frame();
    }

    // Press and release are queued together and handled in one frame, so the key is no longer held
    // when the next tap begins.
    void Tap(Key key) {
        input.QueueKey(key, true);
        input.QueueKey(key, false);
        engine.Frame();
    }
};

TEST_F(DesktopKeys, EachKeyPressesItsButtonOnlyWhileATapCouldReachIt) {
    const struct {
        Key key;
        const char* button;
    } cases[] = {{Key::E, "Hand"}, {Key::Q, "Drop"}, {Key::X, "Bin"}};
    for (const auto& c : cases) {
        clicks.clear();
        Tap(c.key);
        // The count is read before the size, and looking up a missing name adds it to the map, so
        // a wrong button fails both checks.
        EXPECT_EQ(clicks[c.button], 1) << c.button;
        EXPECT_EQ(clicks.size(), 1u) << c.button << ": one key, one button";

        controls->alpha = 0.0f; // a panel hid the controls
        Tap(c.key);
        controls->alpha = 1.0f;
        // Picks the button that belongs to the key, so the two checks below disable the very one
        // it would press.
        Button* button = c.key == Key::E ? keys->hand.get() : c.key == Key::Q ? keys->dropBox.get() : keys->disposeBox.get();
        button->gameObject()->SetActive(false); // nothing offered
        Tap(c.key);
        button->gameObject()->SetActive(true);
        button->interactable = false;
        Tap(c.key);
        button->interactable = true;
        // Still the single press from the start of the loop: the taps with the controls hidden,
        // the button inactive and the button disabled added none.
        EXPECT_EQ(clicks[c.button], 1) << c.button << " pressed while it could not be tapped";
    }
}

TEST_F(DesktopKeys, EscClosesTheOpenPanelElsePauses) {
    Tap(Key::Escape);
    EXPECT_EQ(clicks["Pause"], 1);
    panel->SetActive(true);
    Tap(Key::Escape);
    EXPECT_EQ(clicks["Close"], 1);
    EXPECT_EQ(clicks["Pause"], 1) << "Esc on an open panel only closes it";
}

TEST_F(DesktopKeys, TheLeftButtonPressesTheHandOnlyOffTheWidgets) {
    // The canvas centre is at (960, 540) on the screen, and with the panel closed no widget lies
    // there.
    input.QueueMouseMove({960.0f, 540.0f}); // empty screen
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(clicks["Hand"], 1);

    // The drop button sits at (400, -300) from the centre, which is 960 + 400 = 1360 and 540 - 300
    // = 240 on the screen.
    input.QueueMouseMove({1360.0f, 240.0f}); // on the drop button: the click is the button's own
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(clicks["Hand"], 1);
    EXPECT_EQ(clicks["Drop"], 1);
}

TEST_F(DesktopKeys, NothingActsUnderTheLoadingScreen) {
    GameObject* screen = GameObject::Create("LoadingScreen");
    screen->AddComponent<game::LoadingScript>();
    auto* group = screen->AddComponent<CanvasGroup>();
    panel->SetActive(true);
    engine.Frame();
    for (Key key : {Key::E, Key::Q, Key::X, Key::Escape}) Tap(key);
    EXPECT_TRUE(clicks.empty());

    group->alpha = 0.0f; // the screen hidden again
    group->blocksRaycasts = false;
    Tap(Key::Escape);
    EXPECT_EQ(clicks["Close"], 1);
}

TEST_F(DesktopKeys, NothingActsWhileAFieldHasTheKeyboard) {
    auto* field = UiBuilder::MakeInputField("Name", canvas->transform(), RectSpec::Centered({400.0f, 80.0f}, {0.0f, 300.0f}));
    field->ActivateInputField();
    // The field gets a frame with the keyboard before the keys are tapped.
    engine.Frame();
    for (Key key : {Key::E, Key::Q, Key::X, Key::Escape}) Tap(key);
    EXPECT_TRUE(clicks.empty());
}

} // namespace
