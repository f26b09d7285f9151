#include "engine/core/Engine.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// A stick 200 px across centred at (250, 250) and a look area over the right half, fed
/// through the input queue as fingers would.
class OnScreenControls : public ::testing::Test {
protected:
    Engine engine;
    InputSystem& input = engine.GetService<InputSystem>();
    Canvas* canvas = UiBuilder::MakeCanvas("Controls");
    Joystick* stick = UiBuilder::MakePanel("Stick", canvas->transform(), RectSpec::At({0, 0}, {150, 150}, {200, 200}))
                          ->gameObject()
                          ->AddComponent<Joystick>();
    TouchLookArea* look =
        UiBuilder::MakePanel("Look", canvas->transform(), RectSpec::At({1, 0}, {0, 0}, {960, 1080}))
            ->gameObject()
            ->AddComponent<TouchLookArea>();

    void Touch(int finger, TouchPhase phase, Vector2 at) {
        input.QueueTouch(finger, phase, at);
        engine.Frame();
    }
};

TEST_F(OnScreenControls, StickGivesTheDeflectionWithinTheUnitCircle) {
    EXPECT_EQ(stick->CenterPixel(), Vector2(250.0f, 250.0f));
    EXPECT_FLOAT_EQ(stick->RangePixels(), 100.0f);
    const struct {
        Vector2 finger;
        Vector2 value;
    } cases[] = {
        {{250, 250}, {0, 0}},         {{350, 250}, {1, 0}},     {{250, 200}, {0, -0.5f}},
        {{600, 250}, {1, 0}},         // dragged far past the rim: still length 1
        {{150, 350}, {-0.70710677f, 0.70710677f}},
    };
    Touch(0, TouchPhase::Began, {250, 250});
    for (const auto& c : cases) {
        Touch(0, TouchPhase::Moved, c.finger);
        EXPECT_NEAR(stick->value().x, c.value.x, 1e-5f) << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(stick->value().y, c.value.y, 1e-5f) << c.finger.x << "," << c.finger.y;
    }
    Touch(0, TouchPhase::Ended, {150, 350});
    EXPECT_EQ(stick->value(), Vector2(0.0f));
    EXPECT_FALSE(stick->isHeld());
}

TEST_F(OnScreenControls, StickKeepsItsFirstFingerAndResetsWhenDisabled) {
    stick->deadZone = 0.2f;
    Touch(0, TouchPhase::Began, {260, 250}); // inside the dead zone
    EXPECT_EQ(stick->value(), Vector2(0.0f));
    Touch(0, TouchPhase::Moved, {250, 330});
    EXPECT_NEAR(stick->Vertical(), 0.8f, 1e-5f);

    // A second finger landing on the stick does not take it over.
    Touch(1, TouchPhase::Began, {200, 250});
    Touch(1, TouchPhase::Moved, {150, 250});
    EXPECT_NEAR(stick->Vertical(), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);

    stick->gameObject()->SetActive(false);
    EXPECT_EQ(stick->value(), Vector2(0.0f));
    stick->gameObject()->SetActive(true);
    Touch(0, TouchPhase::Moved, {250, 350}); // the old finger is no longer tracked
    EXPECT_EQ(stick->value(), Vector2(0.0f));
}

TEST_F(OnScreenControls, LookAreaCountsTheWholeDragButNotATap) {
    Touch(2, TouchPhase::Began, {1400, 500});
    Touch(2, TouchPhase::Moved, {1404, 502}); // under the drag threshold: nothing yet
    EXPECT_EQ(look->pendingDelta(), Vector2(0.0f));
    Touch(2, TouchPhase::Moved, {1430, 490}); // the drag begins and counts from the press
    EXPECT_EQ(look->ConsumeDelta(), Vector2(30.0f, -10.0f));
    EXPECT_EQ(look->ConsumeDelta(), Vector2(0.0f));
    Touch(2, TouchPhase::Ended, {1440, 490});
    EXPECT_EQ(look->ConsumeDelta(), Vector2(10.0f, 0.0f));

    Touch(3, TouchPhase::Began, {1500, 500});
    Touch(3, TouchPhase::Ended, {1506, 500});
    EXPECT_EQ(look->ConsumeDelta(), Vector2(0.0f));

    // Stick and look area take one finger each at the same time.
    Touch(0, TouchPhase::Began, {250, 250});
    Touch(1, TouchPhase::Began, {1500, 500});
    input.QueueTouch(0, TouchPhase::Moved, {350, 250});
    input.QueueTouch(1, TouchPhase::Moved, {1550, 500});
    engine.Frame();
    EXPECT_EQ(stick->value(), Vector2(1.0f, 0.0f));
    EXPECT_EQ(look->ConsumeDelta(), Vector2(50.0f, 0.0f));
}

} // namespace
