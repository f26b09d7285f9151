#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class InputFrames : public ::testing::Test {
protected:
    Engine engine;
    // Asking for the service is what creates it; an engine that was never asked has none, as
    // ReadsIdleWithoutAnInputSystem shows.
    InputSystem& input = engine.GetService<InputSystem>();
};

TEST_F(InputFrames, KeysGoDownAreHeldAndGoUpOnTheirOwnFrames) {
    input.QueueKey(Key::W, true);
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));
    EXPECT_TRUE(Input::anyKeyDown());
    EXPECT_FALSE(Input::GetKey(Key::S));

    input.QueueKey(Key::W, true); // a repeat while held is not a new press
    engine.Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::W));
    EXPECT_TRUE(Input::GetKey(Key::W));

    // The release shows for one frame as GetKeyUp, and the frame after it reads fully idle.
    input.QueueKey(Key::W, false);
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_FALSE(Input::GetKey(Key::W));
    engine.Frame();
    EXPECT_FALSE(Input::GetKeyUp(Key::W));
    EXPECT_FALSE(Input::anyKey());

    // Down and up within one frame: both are reported, nothing stays held.
    input.QueueKey(Key::Space, true);
    input.QueueKey(Key::Space, false);
    // Both edges come from the queued events and not from the state at the end of the frame, so a
    // tap shorter than a frame is not lost.
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
}

TEST_F(InputFrames, MouseButtonsPositionAndMotion) {
    // A frame of its own sets the starting position, so the delta measured next does not depend on
    // where the pointer was before.
    input.QueueMouseMove({100.0f, 200.0f});
    engine.Frame();
    input.QueueMouseMove({130.0f, 190.0f});
    input.QueueMouseMotion({5.0f, 5.0f});
    input.QueueMouseButton(1, true);
    engine.Frame();
    EXPECT_EQ(Input::mousePosition(), Vector2(130.0f, 190.0f));
    // The move gives (130 - 100, 190 - 200) = (30, -10), and the relative motion adds (5, 5). The
    // position above takes no part of that motion.
    EXPECT_EQ(Input::mouseDelta(), Vector2(35.0f, -5.0f));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(0));

    // A frame without events clears the delta and the press, but the button stays held.
    engine.Frame();
    EXPECT_EQ(Input::mouseDelta(), Vector2(0.0f));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));

    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(7)); // out of range reads as idle
}

TEST_F(InputFrames, TouchPhasesFollowTheFingerAndATapQueuedAtOnceLastsTwoFrames) {
    input.QueueTouch(3, TouchPhase::Began, {10.0f, 10.0f});
    input.QueueTouch(3, TouchPhase::Moved, {12.0f, 10.0f});
    // The end is held back for a frame; otherwise the touch would come and go at once and no
    // reader would see it begin.
    input.QueueTouch(3, TouchPhase::Ended, {12.0f, 10.0f});
    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began); // a move in the Began frame keeps Began
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(12.0f, 10.0f));

    engine.Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The ended touch stays listed for one frame so that its phase can be read, and is dropped
    // here.
    engine.Frame();
    EXPECT_EQ(Input::touchCount(), 0);

    // A held finger: Stationary when nothing happens, Moved with its delta since the last frame.
    input.QueueTouch(4, TouchPhase::Began, {50.0f, 50.0f});
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    input.QueueTouch(4, TouchPhase::Moved, {60.0f, 55.0f});
    input.QueueTouch(4, TouchPhase::Moved, {70.0f, 52.0f});
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // Both moves merge into one delta measured from the last frame: (70 - 50, 52 - 50) = (20, 2).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20.0f, 2.0f));
    input.QueueTouch(4, TouchPhase::Canceled, {70.0f, 52.0f});
    engine.Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0); // out of range: an empty touch
}

TEST_F(InputFrames, PointersReachTheEventSystemAndClickAButton) {
    Canvas* canvas = UiBuilder::MakeCanvas("Canvas");
    Button* button = UiBuilder::MakeButton("Go", canvas->transform(), RectSpec::Centered({200.0f, 100.0f}), "Go");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // The middle of a 1920 by 1080 screen, where the centred button lies.
    const Vector2 centre{960.0f, 540.0f};

    input.QueueTouch(0, TouchPhase::Began, centre);
    input.QueueTouch(0, TouchPhase::Ended, centre);
    engine.Frame();
    EXPECT_EQ(clicks, 0); // the release is applied the next frame
    engine.Frame();
    EXPECT_EQ(clicks, 1);

    // A mouse press and release in one batch click within a single frame, unlike the touch above,
    // whose release waits for the next.
    input.QueueMouseMove(centre);
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(clicks, 2);

    input.QueueMouseButton(1, true); // only the left button is a pointer
    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_EQ(clicks, 2);

    // A press away from the button and a release on it is no click.
    input.QueueTouch(1, TouchPhase::Began, {10.0f, 10.0f});
    input.QueueTouch(1, TouchPhase::Moved, centre);
    input.QueueTouch(1, TouchPhase::Ended, centre);
    // Runs several frames, because the release queued with the press is applied a frame later.
    engine.RunFor(0.1);
    EXPECT_EQ(clicks, 2);
}

// A press reaches the world unless a widget that takes input lies under it; the look area stands
// for the world. A click down and up within one frame still reads as the UI's.
TEST_F(InputFrames, AWorldPressIsOneThatNoWidgetTook) {
    enum class Under { Nothing, Button, Panel, PanelNoTarget, PanelNotBlocking, PanelHidden, LookArea, ButtonOnLookArea };
    const struct {
        Under under;
        bool world;
    } cases[] = {
        {Under::Nothing, true},        {Under::Button, false},          {Under::Panel, false},
        {Under::PanelNoTarget, true},  {Under::PanelNotBlocking, true}, {Under::PanelHidden, true},
        {Under::LookArea, true},       {Under::ButtonOnLookArea, false},
    };
    const Vector2 centre{960.0f, 540.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.under));
        Canvas* canvas = UiBuilder::MakeCanvas("Canvas");
        Transform* root = canvas->transform();
        const RectSpec box = RectSpec::Centered({300.0f, 300.0f});
        switch (c.under) {
        case Under::Nothing: break;
        case Under::Button: UiBuilder::MakeButton("OK", root, box, "OK"); break;
        case Under::Panel: UiBuilder::MakePanel("Popup", root, box); break;
        case Under::PanelNoTarget: UiBuilder::MakePanel("Hint", root, box)->raycastTarget = false; break;
        case Under::PanelNotBlocking:
            UiBuilder::MakePanel("Popup", root, box)->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
            break;
        case Under::PanelHidden:
            UiBuilder::MakePanel("Popup", root, box)->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
            break;
        case Under::LookArea:
        case Under::ButtonOnLookArea: {
            Image* area = UiBuilder::MakePanel("Look Area", root, RectSpec::Stretch());
            area->gameObject()->AddComponent<TouchLookArea>();
            if (c.under == Under::ButtonOnLookArea) UiBuilder::MakeButton("Use", area->transform(), box, "Use");
            break;
        }
        }
        engine.Frame();

        input.QueueTouch(2, TouchPhase::Began, centre);
        engine.Frame();
        EXPECT_EQ(Input::worldPress().has_value(), c.world) << "touch";
        input.QueueTouch(2, TouchPhase::Ended, centre);
        engine.Frame();
        EXPECT_FALSE(Input::worldPress()) << "only the frame it went down";

        input.QueueMouseMove(centre);
        input.QueueMouseButton(0, true);
        input.QueueMouseButton(0, false);
        engine.Frame();
        EXPECT_EQ(Input::worldPress().has_value(), c.world) << "click";
        if (c.world) {
            EXPECT_EQ(*Input::worldPress(), centre);
        }
        Destroy(canvas->gameObject());
        engine.Frame();
    }
}

// A held, hidden pointer clicks at the crosshair: no widget under where it was last seen takes
// the press, and the world's press is the screen's centre. Its release still reaches a widget
// that was pressed before the hold.
TEST_F(InputFrames, AHeldPointerPressesNoWidgetAndClicksTheWorldAtTheCentre) {
    Canvas* canvas = UiBuilder::MakeCanvas("Canvas");
    Button* button = UiBuilder::MakeButton("Go", canvas->transform(), RectSpec::At({0, 0}, {100, 100}, {200, 100}), "Go");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    const Vector2 onButton{200.0f, 150.0f};
    input.QueueMouseMove(onButton);
    engine.Frame();

    Input::SetCursorLocked(true);
    input.QueueMouseButton(0, true);
    engine.Frame();
    ASSERT_TRUE(Input::worldPress().has_value());
    EXPECT_EQ(*Input::worldPress(), Vector2(Screen::width(), Screen::height()) * 0.5f);
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(clicks, 0);

    Input::SetCursorLocked(false);
    input.QueueMouseButton(0, true);
    engine.Frame();
    Input::SetCursorLocked(true); // held while the button is down: the press still ends in a click
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_EQ(clicks, 1);
    Input::SetCursorLocked(false);
}

TEST_F(InputFrames, TextBackspaceAndReturnGoToTheFocusedField) {
    Canvas* canvas = UiBuilder::MakeCanvas("Canvas");
    InputField* field = UiBuilder::MakeInputField("Name", canvas->transform(), RectSpec::Centered({400.0f, 80.0f}));
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](std::string text) { ended.push_back(text); });

    // This text is not saved up for later: once the field is active it ends with "Shop", with
    // nothing in front.
    input.QueueText("lost"); // no field has the focus yet
    engine.Frame();
    EXPECT_EQ(Input::inputString(), "lost");
    EXPECT_EQ(field->text(), "");

    field->ActivateInputField();
    input.QueueText("Shoq");
    // Text and keys keep their order in the queue: "Shoq" loses its q before the p arrives. Typed
    // text is collected separately, so inputString still holds the q.
    input.QueueKey(Key::Backspace, true);
    input.QueueKey(Key::Backspace, false);
    input.QueueText("p");
    engine.Frame();
    EXPECT_EQ(Input::inputString(), "Shoqp");
    EXPECT_EQ(field->text(), "Shop");
    engine.Frame();
    EXPECT_EQ(Input::inputString(), "");

    // Return ends the edit: the listener gets the final text once and the field gives up the
    // focus.
    input.QueueKey(Key::Return, true);
    engine.Frame();
    EXPECT_EQ(ended, std::vector<std::string>{"Shop"});
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFrames, AFocusedFieldTakesTheKeyboardFromTheGame) {
    Canvas* canvas = UiBuilder::MakeCanvas("Canvas");
    InputField* field = UiBuilder::MakeInputField("Name", canvas->transform(), RectSpec::Centered({400.0f, 80.0f}));
    input.QueueKey(Key::W, true); // walking when the field takes the focus
    engine.Frame();
    ASSERT_TRUE(Input::GetKey(Key::W));

    // No release is queued for W; taking the focus alone has to let the key go, and the game still
    // sees a GetKeyUp to match its earlier press.
    field->ActivateInputField();
    engine.Frame();
    EXPECT_FALSE(Input::GetKey(Key::W)) << "a held key lets go when a field takes the keyboard";
    EXPECT_TRUE(Input::GetKeyUp(Key::W));

    // Holding D types D and moves nothing; Arabic comes as text, as a keyboard layout sends it.
    input.QueueKey(Key::D, true);
    // Characters come as text events, apart from the key events, so the field fills although the
    // game sees no key at all.
    input.QueueText("D");
    input.QueueText("متجر");
    input.QueueKey(Key::E, true);
    input.QueueKey(Key::E, false);
    engine.Frame();
    EXPECT_FALSE(Input::GetKey(Key::D));
    EXPECT_FALSE(Input::GetKeyDown(Key::E));
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_EQ(field->text(), "Dمتجر");
    input.QueueKey(Key::D, false);
    engine.Frame();
    EXPECT_FALSE(Input::GetKeyUp(Key::D)) << "a key that never went down for the game does not go up";

    // Ends the edit in a frame of its own, so the D pressed next belongs to the game.
    input.QueueKey(Key::Return, true);
    input.QueueKey(Key::Return, false);
    engine.Frame();
    ASSERT_FALSE(field->isFocused());
    input.QueueKey(Key::D, true);
    engine.Frame();
    EXPECT_TRUE(Input::GetKey(Key::D)) << "keys walk again once the edit ends";
}

TEST_F(InputFrames, AScreenThatTakesTheKeysLeavesTheGameNoneWhileItIsUp) {
    Canvas* canvas = UiBuilder::MakeCanvas("Canvas");
    InputField* field = UiBuilder::MakeInputField("Name", canvas->transform(), RectSpec::Centered({400.0f, 80.0f}));
    field->SetText("Shop");
    bool up = false;
    Input::SetKeysTakenWhile([&up] { return up; });
    input.QueueKey(Key::W, true);
    engine.Frame();
    ASSERT_TRUE(Input::GetKey(Key::W));

    up = true;
    EXPECT_FALSE(Input::GetKey(Key::W)) << "taken the moment the screen is up";
    EXPECT_TRUE(Input::keysTaken());
    input.QueueKey(Key::E, true);
    input.QueueKey(Key::Escape, true);
    input.QueueKey(Key::Escape, false);
    engine.Frame();
    EXPECT_FALSE(Input::anyKeyDown());
    EXPECT_FALSE(Input::anyKey());
    EXPECT_FALSE(Input::GetKeyUp(Key::Escape));
    engine.Frame();

    up = false;
    EXPECT_TRUE(Input::GetKey(Key::W)) << "the keys read as they are once it is down";
    EXPECT_TRUE(Input::GetKey(Key::E));
    EXPECT_FALSE(Input::GetKeyDown(Key::E)) << "a press made under the screen is not a new press after it";

    up = true;
    field->ActivateInputField();
    input.QueueKey(Key::Backspace, true);
    input.QueueKey(Key::Backspace, false);
    input.QueueText("x");
    engine.Frame();
    EXPECT_EQ(field->text(), "Shop") << "nor does a focused field get them";
    Input::SetKeysTakenWhile({});
    EXPECT_FALSE(Input::keysTaken());
}

TEST_F(InputFrames, OnlyMotionWithTheButtonDownIsADrag) {
    input.QueueMouseMove({100.0f, 100.0f});
    engine.Frame();
    // One frame: a long move, then the right button, then a short drag.
    input.QueueMouseMove({460.0f, 100.0f});
    // The queue order decides what counts as a drag: the 360 pixels before this press do not, the
    // 10 after it do.
    input.QueueMouseButton(1, true);
    input.QueueMouseMove({470.0f, 104.0f});
    engine.Frame();
    // The plain delta covers the whole frame, from 100 to 470, whether or not a button was down.
    EXPECT_EQ(Input::mouseDelta(), Vector2(370.0f, 4.0f));
    EXPECT_EQ(Input::mouseDragDelta(1), Vector2(10.0f, 4.0f));
    EXPECT_EQ(Input::mouseDragDelta(0), Vector2(0.0f));

    input.QueueMouseMotion({-3.0f, 2.0f}); // relative motion drags too
    input.QueueMouseButton(1, false);
    // Comes after the release, so these 30 pixels stay out of the drag, which keeps just the
    // relative motion queued before it.
    input.QueueMouseMove({500.0f, 100.0f});
    engine.Frame();
    EXPECT_EQ(Input::mouseDragDelta(1), Vector2(-3.0f, 2.0f));
    engine.Frame();
    EXPECT_EQ(Input::mouseDragDelta(1), Vector2(0.0f));
    EXPECT_EQ(Input::mouseDragDelta(9), Vector2(0.0f));
}

TEST_F(InputFrames, TouchIsInUseOnATouchDeviceOrOnceATouchArrives) {
    engine.Frame();
    EXPECT_FALSE(Input::touchInUse());
    input.QueueMouseButton(0, true);
    input.QueueKey(Key::W, true);
    engine.Frame();
    EXPECT_FALSE(Input::touchInUse()) << "mouse and keys are no touch";
    input.QueueTouch(1, TouchPhase::Began, {10.0f, 10.0f});
    engine.Frame();
    EXPECT_TRUE(Input::touchInUse());
    input.QueueTouch(1, TouchPhase::Ended, {10.0f, 10.0f});
    engine.RunFor(0.1);
    EXPECT_TRUE(Input::touchInUse()) << "stays once seen";
}

TEST(Input, ATouchDeviceIsInTouchUseFromTheStart) {
    Engine phone;
    // Set before the first frame, so touch counts as in use although no finger has landed.
    phone.GetService<InputSystem>().touchDevice = true;
    phone.Frame();
    EXPECT_TRUE(Input::touchInUse());
}

TEST_F(InputFrames, ReleaseAllEndsEverythingHeld) {
    input.QueueKey(Key::LeftShift, true);
    input.QueueMouseButton(0, true);
    input.QueueTouch(2, TouchPhase::Began, {5.0f, 5.0f});
    engine.Frame();
    // A single event lets go of keys, mouse buttons and fingers together, and readers see the
    // usual release signs for one frame.
    input.QueueReleaseAll();
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyUp(Key::LeftShift));
    EXPECT_FALSE(Input::GetKey(Key::LeftShift));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The cancelled touch is still listed in this frame, so code that follows a finger can notice
    // that it is gone.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(engine.GetService<EventSystem>().IsPointerDown(2));
    // The mouse has a pointer id of its own, so it is checked apart from finger 2.
    EXPECT_FALSE(engine.GetService<EventSystem>().IsPointerDown(MousePointerId));
}

TEST(Input, ReadsIdleWithoutAnInputSystem) {
    Engine engine;
    engine.Frame();
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::inputString(), "");
    // FindService looks without creating, so this also shows that the reads above did not bring an
    // input system into being.
    EXPECT_EQ(engine.FindService<InputSystem>(), nullptr);
}

TEST(Input, KeyNamesRoundTripAndAcceptTheUsualSpellings) {
    // Starts at 1, leaving out the value 0, and stops before Count, which marks the end of the
    // list and is not a key.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    // Case does not matter, a bare digit means the number key, and short forms such as "enter" are
    // accepted. An unknown or empty name gives None.
    const struct {
        const char* name;
        Key key;
    } cases[] = {{"w", Key::W}, {"7", Key::Alpha7}, {"enter", Key::Return}, {"Esc", Key::Escape},
                 {"uparrow", Key::UpArrow}, {"f12", Key::F12}, {"Jump", Key::None}, {"", Key::None}};
    for (const auto& c : cases) EXPECT_EQ(KeyFromName(c.name), c.key) << c.name;
}

// The mouse wheel scrolls the view under the mouse, over its items too, a step a notch, never
// past its ends, in canvas units (the same rows a notch on a smaller screen); elsewhere nothing.
TEST_F(InputFrames, MouseWheelScrollsTheViewUnderTheMouse) {
    Canvas* canvas = UiBuilder::MakeCanvas("Menu");
    // The content is 900 high in a 300 high view, which leaves 600 to scroll. A wheel step of 150
    // is then a quarter of the way, so the first notch goes from 1 at the top to 0.75.
    ScrollView* scroll = UiBuilder::MakeScrollView("Rows", canvas->transform(), RectSpec::Centered({400, 300}), 900);
    UiBuilder::MakeButton("First", scroll->content->transform(), RectSpec::At({0.5f, 1}, {0, -50}, {400, 100}), "");
    scroll->wheelStep = 150.0f;
    // The move is queued before the wheel, so the notches go to whatever lies under the new
    // position. Returns the scroll position, 1 at the top and 0 at the bottom.
    auto wheel = [&](Vector2 at, float notches) {
        input.QueueMouseMove(at);
        input.QueueMouseWheel({0.0f, notches});
        engine.Frame();
        return scroll->verticalNormalizedPosition();
    };
    EXPECT_NEAR(wheel({960, 640}, -1.0f), 0.75f, 1e-4f) << "towards the player: further down, over a button";
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, -1.0f);
    EXPECT_NEAR(wheel({200, 640}, -1.0f), 0.75f, 1e-4f) << "outside the view";
    // Ten notches would be 1500 units, far more than is left, so the view stops at its lower end.
    EXPECT_NEAR(wheel({960, 500}, -10.0f), 0.0f, 1e-4f);
    // Two notches are 300 of the 600 units, hence 0.5.
    EXPECT_NEAR(wheel({960, 500}, 2.0f), 0.5f, 1e-4f) << "away from the player: back up";
    Screen::SetSize(960, 540);
    // The canvas keeps its units on the smaller screen, so pixel (480, 270) is again its middle
    // and one notch is still a quarter: 0.5 + 0.25.
    EXPECT_NEAR(wheel({480, 270}, 1.0f), 0.75f, 1e-4f) << "half the pixels on half the screen";
    // Puts back the size that the pixel positions in the other tests assume.
    Screen::SetSize(1920, 1080);
}

} // namespace
