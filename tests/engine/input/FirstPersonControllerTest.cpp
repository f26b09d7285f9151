#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;

namespace {

/// A floor, a player standing on it with a camera at eye height, hint objects, and the
/// on-screen stick (bottom-left, centre (250, 250), 100 px range) and look area (right half).
class Player : public ::testing::Test {
protected:
    // Declared before the engine, so it is constructed first and destroyed last. The hint tests
    // rely on the tutorial keys being absent when they start.
    ScopedPrefs prefs;
    Engine engine;
    InputSystem& input = engine.GetService<InputSystem>();
    FirstPersonController* fpc = nullptr;
    GameObject* moveHint = GameObject::Create("MoveHint");
    GameObject* turnHint = GameObject::Create("TurnHint");
    Joystick* stick = nullptr;
    TouchLookArea* look = nullptr;

    void SetUp() override {
        GameObject* floor = GameObject::Create("Floor");
        // The box is 1 m high, so a centre at -0.5 puts its top at y = 0, the height the feet are
        // compared with.
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};

        Canvas* canvas = UiBuilder::MakeCanvas("Controls");
        // A 200 px panel placed 150 px from the corner has its centre at 150 + 100 = 250 on both
        // axes.
        stick = UiBuilder::MakePanel("Stick", canvas->transform(), RectSpec::At({0, 0}, {150, 150}, {200, 200}))
                    ->gameObject()
                    ->AddComponent<Joystick>();
        look = UiBuilder::MakePanel("Look", canvas->transform(), RectSpec::At({1, 0}, {0, 0}, {960, 1080}))
                   ->gameObject()
                   ->AddComponent<TouchLookArea>();

        GameObject* body = GameObject::Create("Player");
        body->AddComponent<CharacterController>();
        GameObject* eye = GameObject::Create("Camera", body->transform());
        eye->transform()->SetLocalPosition({0, 1.6f, 0});
        eye->AddComponent<Camera>();
        fpc = body->AddComponent<FirstPersonController>();
        fpc->joystick = stick;
        fpc->lookArea = look;
        fpc->moveHint = moveHint;
        fpc->turnHint = turnHint;
        engine.Frame();
    }

    Vector3 feet() const { return fpc->transform()->position(); }

    // Queues the press, lets time pass, then queues the release and runs one more frame, since a
    // queued event does nothing until a frame applies it. On return the key is up again.
    void HoldKey(Key key, double seconds) {
        input.QueueKey(key, true);
        engine.RunFor(seconds);
        input.QueueKey(key, false);
        engine.Frame();
    }

    /// Drags a finger across the look area by `pixels`.
    void Drag(Vector2 pixels) {
        const Vector2 from{1400, 540};
        input.QueueTouch(2, TouchPhase::Began, from);
        input.QueueTouch(2, TouchPhase::Moved, from + pixels);
        input.QueueTouch(2, TouchPhase::Ended, from + pixels);
        // A touch that begins and ends in one batch shows its end a frame later. The second frame
        // lets the drag finish, so the next call can use finger 2 again.
        engine.Frame();
        engine.Frame();
    }
};

TEST_F(Player, FindsItsCameraBelowAndStandsOnTheFloor) {
    EXPECT_EQ(fpc->camera(), fpc->GetComponentInChildren<Camera>());
    engine.RunFor(0.5);
    EXPECT_NEAR(feet().y, 0.0f, 0.03f);
    EXPECT_TRUE(fpc->GetComponent<CharacterController>()->isGrounded());
}

TEST_F(Player, FallsUnderGravityOntoTheFloor) {
    fpc->transform()->SetPosition({0, 3, 0});
    engine.RunFor(0.2);
    EXPECT_LT(feet().y, 2.9f);
    EXPECT_GT(feet().y, 2.5f) << "about g t^2 / 2 = 0.2 m, not a teleport";
    // A free fall from 3 m takes about sqrt(2 * 3 / 9.81) = 0.78 s, so the player has landed well
    // before this time is over.
    engine.RunFor(1.5);
    EXPECT_NEAR(feet().y, 0.0f, 0.03f);
}

TEST_F(Player, KeysWalkAlongTheHeadingAndDiagonalsAreNotFaster) {
    HoldKey(Key::W, 1.0);
    EXPECT_NEAR(feet().z, 3.0f, 0.15f);
    EXPECT_NEAR(feet().x, 0.0f, 0.01f);

    // The first walk ended near z = 3, so the position goes back to the origin before the next
    // distance is measured.
    fpc->transform()->SetPosition({0, 0, 0});
    fpc->transform()->SetLocalEulerAngles({0, 90, 0}); // facing +X
    input.QueueKey(Key::UpArrow, true);
    input.QueueKey(Key::D, true);
    engine.RunFor(1.0);
    input.QueueKey(Key::UpArrow, false);
    input.QueueKey(Key::D, false);
    engine.Frame();
    // Forward is +X and right is -Z; the diagonal covers 3 m in all, not 4.2.
    EXPECT_NEAR(feet().x, 3.0f * 0.7071f, 0.15f);
    EXPECT_NEAR(feet().z, -3.0f * 0.7071f, 0.15f);
    EXPECT_NEAR(glm::length(Vector2(feet().x, feet().z)), 3.0f, 0.15f);
}

TEST_F(Player, JoystickWalksInItsDirectionRelativeToTheHeading) {
    fpc->transform()->SetLocalEulerAngles({0, 90, 0});
    input.QueueTouch(1, TouchPhase::Began, {250, 250});
    input.QueueTouch(1, TouchPhase::Moved, {250, 300}); // half forward
    // 50 px of the 100 px range is a deflection of 0.5, and 0.5 * 3 m/s over 1 s gives the 1.5 m
    // expected below.
    engine.RunFor(1.0);
    input.QueueTouch(1, TouchPhase::Ended, {250, 300});
    // If the stick kept its value after the finger lifted, this half second would add another 0.75
    // m and miss the tolerance.
    engine.RunFor(0.5);
    EXPECT_NEAR(feet().x, 1.5f, 0.1f);
    EXPECT_NEAR(feet().z, 0.0f, 0.01f);
    EXPECT_EQ(fpc->moveInput(), Vector2(0.0f));
}

TEST_F(Player, StopsAtAWallThroughTheCharacterController) {
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 1, 3});
    wall->AddComponent<BoxCollider>()->size = {10, 2, 0.2f}; // face at z = 2.9
    HoldKey(Key::W, 3.0);
    // The body stops with its centre 0.5 m short of the face; without the wall, 3 s of walking
    // would have covered 9 m.
    EXPECT_NEAR(feet().z, 2.9f - 0.5f, 0.05f);
    EXPECT_NEAR(feet().y, 0.0f, 0.03f);

    // Walking along it slides instead of sticking.
    input.QueueKey(Key::W, true);
    input.QueueKey(Key::D, true);
    engine.RunFor(1.0);
    // The sideways share of a diagonal is 3 * 0.7071, about 2.1 m in this second, so a player that
    // stuck to the wall would fall short of 1.5.
    EXPECT_GT(feet().x, 1.5f);
    EXPECT_NEAR(feet().z, 2.4f, 0.05f);
}

TEST_F(Player, FirstMoveStoresTheKeyAndHidesTheMoveHintTwoSecondsLater) {
    engine.RunFor(1.0);
    EXPECT_FALSE(Prefs::HasKey("MovingTutorial")) << "standing still is not moving";
    HoldKey(Key::S, 0.1);
    EXPECT_EQ(Prefs::GetInt("MovingTutorial"), 1);
    EXPECT_TRUE(moveHint->activeSelf());
    // With the 0.1 s of walking this makes about 1.8 s since the first move, still under two; the
    // 0.4 s that follows brings it to about 2.2 s.
    engine.RunFor(1.7);
    EXPECT_TRUE(moveHint->activeSelf());
    engine.RunFor(0.4);
    EXPECT_FALSE(moveHint->activeSelf());
    EXPECT_TRUE(turnHint->activeSelf()) << "moving does not touch the turn hint";
    EXPECT_FALSE(Prefs::HasKey("RotatingTutorial"));
}

TEST_F(Player, FirstTurnStoresTheKeyAndHidesTheTurnHintTwoSecondsLater) {
    engine.RunFor(1.0);
    EXPECT_FALSE(Prefs::HasKey("RotatingTutorial")) << "a still view has not turned";
    Drag({40, 0});
    EXPECT_EQ(Prefs::GetInt("RotatingTutorial"), 1);
    engine.RunFor(1.8);
    EXPECT_TRUE(turnHint->activeSelf());
    engine.RunFor(0.3);
    EXPECT_FALSE(turnHint->activeSelf());
    EXPECT_TRUE(moveHint->activeSelf());
}

// Runs without the fixture because the keys have to be stored before the controller's first frame.
// Each case gets its own prefs and engine, so no stored key carries over to the next.
TEST(PlayerStart, HintsOfStepsAlreadyDoneAreHiddenAtOnce) {
    const struct {
        bool moved, turned;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        ScopedPrefs prefs;
        if (c.moved) Prefs::SetInt("MovingTutorial", 1);
        if (c.turned) Prefs::SetInt("RotatingTutorial", 1);
        // An unrelated key must not hide anything: in the last case it is the one key stored, and
        // both hints stay.
        Prefs::SetInt("Other", 1);
        Engine engine;
        GameObject* moveHint = GameObject::Create("MoveHint");
        GameObject* turnHint = GameObject::Create("TurnHint");
        auto* fpc = GameObject::Create("Player")->AddComponent<FirstPersonController>();
        // The hints are assigned after AddComponent, so the stored keys have to be acted on in the
        // first frame and not while the component is being added.
        fpc->moveHint = moveHint;
        fpc->turnHint = turnHint;
        engine.Frame();
        EXPECT_EQ(moveHint->activeSelf(), !c.moved);
        EXPECT_EQ(turnHint->activeSelf(), !c.turned);
    }
}

TEST_F(Player, SwitchesOffStopMovingAndTurningAndDropTheInput) {
    fpc->canMove = false;
    fpc->canRotate = false;
    HoldKey(Key::W, 0.5);
    Drag({100, 50});
    EXPECT_NEAR(feet().z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(fpc->yaw(), 0.0f);
    // Input that was blocked must not count as the first move or turn, or the hints would vanish
    // before the player could follow them.
    EXPECT_FALSE(Prefs::HasKey("MovingTutorial"));
    EXPECT_FALSE(Prefs::HasKey("RotatingTutorial"));

    // Switched back on, nothing queued up while locked turns the view now.
    fpc->canMove = true;
    fpc->canRotate = true;
    engine.RunFor(0.2);
    EXPECT_FLOAT_EQ(fpc->yaw(), 0.0f);
    EXPECT_NEAR(feet().z, 0.0f, 1e-4f);
}

TEST_F(Player, LookScalesWithEachAxisSensitivityAndTheStoredFactorAndClampsPitch) {
    fpc->sensitivityX = 0.2f;
    fpc->sensitivityY = 0.1f;
    // The case without a stored key has to come first, because the later ones leave the key
    // behind. With factor 2, a drag of 100 px turns 100 * 0.2 * 2 = 40 degrees.
    const struct {
        bool stored;
        float factor;
    } cases[] = {{false, 1.0f}, {true, 2.0f}, {true, 0.5f}, {true, 0.0f}};
    for (const auto& c : cases) {
        if (c.stored) Prefs::SetFloat("MouseSensitivity", c.factor);
        // Body and camera go back to the identity rotation, so the yaw and pitch read below come
        // from this round's drag alone. The controller must therefore follow the transforms and
        // not a total of its own.
        fpc->transform()->SetLocalRotation(Quaternion{1, 0, 0, 0});
        fpc->camera()->transform()->SetLocalRotation(Quaternion{1, 0, 0, 0});
        Drag({100, -60}); // right and down
        EXPECT_NEAR(fpc->yaw(), 100 * 0.2f * c.factor, 1e-3f) << c.factor;
        EXPECT_NEAR(fpc->pitch(), 60 * 0.1f * c.factor, 1e-3f) << c.factor;
        EXPECT_NEAR(math::EulerAngles(fpc->camera()->transform()->localRotation()).y, 0.0f, 1e-3f)
            << "yaw turns the body, not the camera";
    }
    // The last case left the factor at 0, with which no drag would turn the view.
    Prefs::SetFloat("MouseSensitivity", 1.0f);
    // 2000 px up at 0.1 degrees a pixel asks for 200 degrees, and the 4000 px down that follow ask
    // for 400, so both run into a limit.
    Drag({0, 2000});
    EXPECT_NEAR(fpc->pitch(), fpc->minPitch, 1e-3f);
    Drag({0, -4000});
    EXPECT_NEAR(fpc->pitch(), fpc->maxPitch, 1e-3f);
}

TEST_F(Player, AStoredFactorThatIsNotASaneNumberLooksAtTheDefaultAndKeepsTheViewFinite) {
    fpc->sensitivityX = 0.2f;
    fpc->sensitivityY = 0.1f;
    // NaN, both infinities, a negative factor and one that is finite but far too large must act
    // like the default factor of 1.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -2.0f, 1e30f};
    for (const float stored : bad) {
        // A new capture for each value counts that value's messages alone, so every bad value has
        // to be reported anew.
        LogCapture log;
        Prefs::SetFloat("MouseSensitivity", stored);
        fpc->transform()->SetLocalRotation(Quaternion{1, 0, 0, 0});
        fpc->camera()->transform()->SetLocalRotation(Quaternion{1, 0, 0, 0});
        Drag({100, -60});
        // The second drag adds frames in which the message could repeat, and shows that the view
        // still turns normally: 100 + 10 px at 0.2 make 22 degrees.
        Drag({10, 0});
        EXPECT_NEAR(fpc->yaw(), 110 * 0.2f, 1e-3f) << stored;
        EXPECT_NEAR(fpc->pitch(), 60 * 0.1f, 1e-3f) << stored;
        EXPECT_TRUE(log.ContainsFragment("Saved value \"MouseSensitivity\"", LogLevel::Error)) << stored;
        std::size_t errors = 0;
        for (const auto& line : log.lines()) errors += line.level == LogLevel::Error;
        EXPECT_EQ(errors, 1u) << "one line, not one a frame";
    }
}

TEST_F(Player, MouseLooksWhileTheRightButtonIsHeldOffTheUiOrTheCursorIsLocked) {
    // One frame per move, so that each position is applied before the next event is queued.
    auto mouse = [&](Vector2 to) {
        input.QueueMouseMove(to);
        engine.Frame();
    };
    mouse({500, 540});
    mouse({600, 540}); // no button: no look
    EXPECT_FLOAT_EQ(fpc->yaw(), 0.0f);

    input.QueueMouseButton(1, true);
    engine.Frame();
    mouse({700, 540});
    EXPECT_NEAR(fpc->yaw(), 100 * fpc->sensitivityX, 1e-3f);
    input.QueueMouseButton(1, false);
    engine.Frame();
    mouse({800, 540});
    EXPECT_NEAR(fpc->yaw(), 100 * fpc->sensitivityX, 1e-3f);

    // Pressed over a widget (the joystick), the right button does not look...
    mouse({250, 250});
    input.QueueMouseButton(1, true);
    engine.Frame();
    // Crosses 100 px with the button down, yet the yaw must stay where it was, since the press
    // landed on the stick.
    mouse({350, 250});
    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), 100 * fpc->sensitivityX, 1e-3f);
    // ...but the touch look area counts as open screen, since it covers most of it.
    mouse({1400, 540});
    input.QueueMouseButton(1, true);
    engine.Frame();
    mouse({1500, 540});
    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), 200 * fpc->sensitivityX, 1e-3f);

    Input::SetCursorLocked(true);
    // No button is held here: with the cursor locked, relative motion alone turns the view. From
    // 200 px to the right, -300 leads to -100, and the yaw keeps its sign instead of wrapping to a
    // positive angle.
    input.QueueMouseMotion({-300, 0});
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), -100 * fpc->sensitivityX, 1e-3f);
}

TEST_F(Player, AMoveQueuedBeforeTheRightButtonInTheSameFrameDoesNotTurnTheView) {
    // Fixes the pointer's starting point in a frame of its own, so the jump that follows is a
    // known 860 - 500 = 360 pixels.
    input.QueueMouseMove({500, 540});
    engine.Frame();
    // The pointer jumps 360 pixels, then the button goes down, then it drags 20: only the 20 turn.
    input.QueueMouseMove({860, 540});
    input.QueueMouseButton(1, true);
    input.QueueMouseMove({880, 540});
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), 20 * fpc->sensitivityX, 1e-3f);
}

// Holding the right button to look holds the pointer (relative motion, hidden), so a turn never
// ends at the screen's edge; a pixel turns the view as far up or down as it does sideways.
TEST_F(Player, HoldingTheRightButtonHoldsThePointerAndAPixelTurnsBothAxesAlike) {
    input.QueueMouseMove({1400, 540});
    engine.Frame();
    input.QueueMouseButton(1, true);
    engine.Frame();
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_TRUE(fpc->holdsPointer());
    input.QueueMouseMotion({100, 0});
    engine.Frame();
    input.QueueMouseMotion({0, -100});
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), 100 * fpc->sensitivityX, 1e-3f);
    EXPECT_NEAR(fpc->pitch(), fpc->yaw(), 1e-3f) << "looking down is as fast as turning";
    // Motion in the release's own frame still counts; then the pointer is free again.
    input.QueueMouseMotion({-40, 0});
    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), 60 * fpc->sensitivityX, 1e-3f);
    EXPECT_FALSE(Input::cursorLocked());
    input.QueueMouseMotion({50, 0});
    engine.Frame();
    EXPECT_NEAR(fpc->yaw(), 60 * fpc->sensitivityX, 1e-3f) << "a free pointer does not look";

    // A view that may not turn holds nothing; a lock someone else took outlives the button.
    fpc->canRotate = false;
    input.QueueMouseButton(1, true);
    engine.Frame();
    EXPECT_FALSE(Input::cursorLocked());
    input.QueueMouseButton(1, false);
    engine.Frame();
    fpc->canRotate = true;
    Input::SetCursorLocked(true);
    input.QueueMouseButton(1, true);
    engine.Frame();
    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_TRUE(Input::cursorLocked());
    // Switched off mid-look, the controller gives its hold back.
    Input::SetCursorLocked(false);
    input.QueueMouseButton(1, true);
    engine.Frame();
    ASSERT_TRUE(Input::cursorLocked());
    fpc->SetEnabled(false);
    EXPECT_FALSE(Input::cursorLocked());
}

} // namespace
