#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/InputField.hpp"
#include "game/core/SharedPref.hpp"
#include "game/frontend/DesktopControls.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/support/StoreFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

using namespace engine;
using namespace game;

namespace {

/// The store played with mouse and keyboard: the shop is named, the player stands by the laptop.
class DesktopStore : public test::NamedStore {
protected:
    // Press and release fall in separate frames, so one frame sees the key held and the next sees
    // it let go.
    void Key(engine::Key key) {
        input.QueueKey(key, true);
        engine.Frame();
        input.QueueKey(key, false);
        engine.Frame();
    }

    /// Stands the player at `feet` looking at `target`.
    void StandLookingAt(Vector3 feet, Vector3 target) {
        player->transform()->SetPosition(feet);
        // Read after the player has been moved, because the camera travels with the player.
        const Vector3 eye = player->camera()->transform()->position();
        const Vector3 d = target - eye;
        // Yaw 0 looks along +z and 90 along +x, hence atan2(x, z). The body takes the yaw and the
        // camera only the pitch. Positive pitch looks down, hence the minus: a target 1 m below
        // the eye and 1 m away gives atan2(-1, 1) = -45, so a pitch of 45.
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        const float pitch = -glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
        player->transform()->SetLocalRotation(math::Euler(0.0f, yaw, 0.0f));
        player->camera()->transform()->SetLocalRotation(math::Euler(pitch, 0.0f, 0.0f));
        engine.Frame();
        engine.Frame();
    }

    void AimAtLaptop() {
        GameObject* laptop = Find("Laptop Desk/Laptop");
        ASSERT_NE(laptop, nullptr);
        const Vector3 at = laptop->transform()->position() + Vector3{0.0f, 0.1f, 0.0f};
        // Standing 1.1 m to the +x side of the laptop makes the yaw come out at about -90.
        StandLookingAt({at.x + 1.1f, 0.0f, at.z}, at);
    }

    /// Metres walked while W is held for half a second.
    float Walked() {
        const Vector3 before = player->transform()->position();
        input.QueueKey(engine::Key::W, true);
        engine.RunFor(0.5);
        // The release needs a frame of its own, or W would still be down for whatever the test
        // does next.
        input.QueueKey(engine::Key::W, false);
        engine.Frame();
        const Vector3 after = player->transform()->position();
        // Height is left out, so settling on the floor does not count as walking.
        return glm::length(Vector2(after.x - before.x, after.z - before.z));
    }
};

TEST_F(DesktopStore, TouchControlsWaitForATouchAndTheCrosshairGivesWayToThem) {
    GameObject* stick = Find("HUD/Controls/Joystick");
    GameObject* moveHint = Find("HUD/Controls/Move Hint");
    GameObject* touchWords = Find("HUD/Controls/Move Hint/Text");
    GameObject* keyWords = Find("HUD/Controls/Move Hint/Desktop Text");
    GameObject* crosshair = Find("HUD/Controls/Crosshair");
    GameObject* useKey = Find("HUD/Controls/Hand Button/Key");
    ASSERT_TRUE(stick && moveHint && touchWords && keyWords && crosshair && useKey);
    // The stick is hidden through its group's alpha and stays in the scene, while the crosshair
    // and the key label are switched off as objects. That is why the two are checked in different
    // ways.
    EXPECT_FLOAT_EQ(CanvasGroup::StateAt(stick).alpha, 0.0f);
    // A new desktop player is told how to walk too, in the words of keys.
    EXPECT_FLOAT_EQ(CanvasGroup::StateAt(moveHint).alpha, 1.0f);
    EXPECT_FLOAT_EQ(CanvasGroup::StateAt(touchWords).alpha, 0.0f);
    EXPECT_TRUE(keyWords->activeSelf());
    EXPECT_EQ(keyWords->GetComponent<engine::Text>()->text, "Walk with W A S D");
    EXPECT_TRUE(crosshair->activeSelf());
    EXPECT_TRUE(useKey->activeSelf());

    // One short tap anywhere is enough to change over, and the touch layout stays after the finger
    // has lifted.
    input.QueueTouch(1, TouchPhase::Began, {900.0f, 500.0f});
    input.QueueTouch(1, TouchPhase::Ended, {900.0f, 500.0f});
    engine.RunFor(0.1);
    EXPECT_FLOAT_EQ(CanvasGroup::StateAt(stick).alpha, 1.0f);
    EXPECT_TRUE(CanvasGroup::StateAt(stick).TakesInput());
    EXPECT_FALSE(crosshair->activeSelf());
    EXPECT_FALSE(useKey->activeSelf());
    EXPECT_FLOAT_EQ(CanvasGroup::StateAt(touchWords).alpha, 1.0f);
    EXPECT_FALSE(keyWords->activeSelf());
}

TEST_F(DesktopStore, TheCrosshairsMarkGoesWhileAUnitIsCarried) {
    GameObject* mark = Find("HUD/Controls/Crosshair/Mark");
    ASSERT_NE(mark, nullptr);
    ObjectMover* mover = ObjectMover::Instance();
    ASSERT_FALSE(mover->movableObjects.empty());
    mover->selectedObject = mover->movableObjects.front().get();
    mover->PickUpObject();
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_TRUE(Find("HUD/Controls/Crosshair")->activeSelf()) << "the crosshair itself follows the device";
    mover->canCheckForCollisions = false; // set down wherever it floats
    mover->DropObject();
    EXPECT_TRUE(mark->activeSelf());
}

TEST_F(DesktopStore, EscPausesAndResumesAndThePausedPlayerStaysStill) {
    GameObject* pause = Find("HUD/Pause Panel");
    ASSERT_NE(pause, nullptr);
    // Shows that walking works from this spot, so the zero measured during the pause is due to the
    // pause.
    ASSERT_GT(Walked(), 0.5f);

    Key(engine::Key::Escape);
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FLOAT_EQ(Walked(), 0.0f);
    const float yaw = player->yaw();
    // The pointer is placed before the button goes down, so the drag is exactly the 300 pixels to
    // the right that follow.
    input.QueueMouseMove({900.0f, 500.0f});
    input.QueueMouseButton(1, true);
    input.QueueMouseMove({1200.0f, 500.0f});
    engine.Frame();
    input.QueueMouseButton(1, false);
    engine.Frame();
    EXPECT_FLOAT_EQ(player->yaw(), yaw) << "no look while paused";

    Key(engine::Key::Escape);
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_GT(Walked(), 0.5f);
}

TEST_F(DesktopStore, ELeftClickAndEscWorkTheLaptopAndItsPanelHoldsThePlayer) {
    GameObject* panel = Find("HUD/Laptop Panel");
    GameObject* hand = Find("HUD/Controls/Hand Button");
    AimAtLaptop();
    ASSERT_TRUE(hand->activeSelf()) << "aimed at the laptop's middle";
    auto* outline = Find("Laptop Desk/Laptop")->GetComponent<Outline>();
    EXPECT_TRUE(outline && outline->enabled()) << "the aimed laptop is highlighted";

    // The hand button and the outline were checked just before, so E has a target here.
    Key(engine::Key::E);
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_FALSE(outline->enabled());
    EXPECT_FLOAT_EQ(Walked(), 0.0f) << "WASD must not walk behind the panel";

    // Esc closes the laptop; the hand button is back without looking away.
    Key(engine::Key::Escape);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(Find("HUD/Pause Panel")->activeSelf());
    engine.Frame();
    EXPECT_TRUE(hand->activeSelf());

    // A left click on the world presses it too; a click on a widget does not.
    input.QueueMouseMove({960.0f, 540.0f});
    // Down and up arrive within one frame, and such a quick click still has to count.
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    ASSERT_TRUE(panel->activeSelf());
    Find("HUD/Laptop Panel/Close")->GetComponent<Button>()->onClick.Invoke();
    engine.Frame();
    engine.Frame();
    ASSERT_TRUE(hand->activeSelf());
    // The panel was closed through its button this time, not by Esc, and this way out must release
    // the player as well.
    EXPECT_GT(Walked(), 0.0f) << "closed by its button, the panel lets the player go";

    // Walking moved the player off the spot. Aimed at the laptop again, the click below would open
    // it if the widget did not take it.
    AimAtLaptop();
    // Measured from the screen's far edges, so the point follows the button at any screen size.
    const Vector2 pauseButton{Screen::width() - 60.0f, Screen::height() - 60.0f};
    input.QueueMouseMove(pauseButton);
    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    EXPECT_FALSE(panel->activeSelf()) << "the click belonged to the pause button";
}

TEST_F(DesktopStore, EscClosesTheTopmostOpenPanelWhicheverItIsAndPausesOnlyWhenNoneIsOpen) {
    GameObject* pause = Find("HUD/Pause Panel");
    // Each panel alone: Esc closes it and opens no pause beneath it.
    for (const char* path : {"HUD/Cash Panel", "HUD/Card Panel", "HUD/Price Panel", "HUD/Buy Shelf Panel",
                             "HUD/Laptop Panel", "HUD/Not Enough Cash", "HUD/Price Done Panel", "HUD/Settings Panel",
                             "HUD/Pause Panel"}) {
        GameObject* panel = Find(path);
        ASSERT_NE(panel, nullptr) << path;
        panel->SetActive(true);
        engine.Frame();
        Key(engine::Key::Escape);
        EXPECT_FALSE(panel->activeSelf()) << path;
        EXPECT_FALSE(pause->activeSelf()) << "Esc paused under " << path;
    }

    // Stacked: the one drawn on top goes first, whatever order they opened in.
    GameObject* laptop = Find("HUD/Laptop Panel");
    GameObject* popup = Find("HUD/Not Enough Cash");
    popup->SetActive(true);
    laptop->SetActive(true);
    engine.Frame();
    Key(engine::Key::Escape);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_TRUE(laptop->activeSelf());
    Key(engine::Key::Escape);
    EXPECT_FALSE(laptop->activeSelf());
    EXPECT_FALSE(pause->activeSelf());

    // The shop's name must be given: Esc neither closes its panel nor pauses under it.
    GameObject* naming = Find("HUD/Shop Name Panel");
    naming->SetActive(true);
    Key(engine::Key::Escape);
    EXPECT_TRUE(naming->activeSelf());
    EXPECT_FALSE(pause->activeSelf());
    naming->SetActive(false);

    Key(engine::Key::Escape);
    EXPECT_TRUE(pause->activeSelf()) << "with nothing open Esc pauses";
}

TEST_F(DesktopStore, TypingANameNeitherWalksNorPressesKeys) {
    GameObject* field = Find("HUD/Shop Name Panel/Shop Name Input");
    ASSERT_NE(field, nullptr);
    Find("HUD/Shop Name Panel")->SetActive(true);
    AimAtLaptop();
    const Vector3 before = player->transform()->position();
    field->GetComponent<InputField>()->ActivateInputField();
    // Key presses and typed text are separate events, so both are sent, as a real keyboard does. D
    // would walk and E would open the laptop in view if the focused field did not hold them back.
    input.QueueKey(engine::Key::D, true);
    input.QueueText("dde");
    input.QueueKey(engine::Key::E, true);
    engine.RunFor(0.5);
    input.QueueKey(engine::Key::D, false);
    input.QueueKey(engine::Key::E, false);
    engine.Frame();
    EXPECT_EQ(field->GetComponent<InputField>()->text(), "DDE"); // the field writes shop names in capitals
    EXPECT_FLOAT_EQ(glm::length(player->transform()->position() - before), 0.0f);
    EXPECT_FALSE(Find("HUD/Laptop Panel")->activeSelf()) << "E typed a letter, it pressed nothing";
}

// Looking without holding a button, a saved setting: a click into the world takes the pointer and
// does nothing else; then motion looks and the left button uses what the crosshair is on; an open
// panel frees the pointer to click it and takes it back when it closes; Esc gives it back.
TEST_F(DesktopStore, LookingWithoutAButtonTakesThePointerOnAClickAndEscGivesItBack) {
    GameObject* laptop = Find("HUD/Laptop Panel");
    GameObject* settings = Find("HUD/Settings Panel");
    GameObject* pause = Find("HUD/Pause Panel");
    GameObject* toggle = Find("HUD/Settings Panel/Mouse Look Row/Mouse Look Toggle");
    ASSERT_TRUE(laptop && settings && pause && toggle);
    auto click = [&] {
        input.QueueMouseMove({960.0f, 540.0f});
        input.QueueMouseButton(0, true);
        input.QueueMouseButton(0, false);
        engine.Frame();
        engine.Frame();
    };
    ASSERT_GT(Walked(), 0.0f); // the tutorial lets a new player look once walking is learnt
    engine.RunFor(3.0);
    ASSERT_TRUE(player->canRotate);
    AimAtLaptop();
    click();
    EXPECT_TRUE(laptop->activeSelf()) << "off by default: a click uses the laptop";
    EXPECT_FALSE(Input::cursorLocked());
    Key(engine::Key::Escape);

    settings->SetActive(true);
    engine.Frame();
    toggle->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(Prefs::GetInt(DesktopControls::MouseLookKey, 0), 1) << "saved";
    EXPECT_EQ(toggle->GetComponent<Image>()->sprite.get(), UIHandler::Instance()->on.get());
    Key(engine::Key::Escape);
    ASSERT_FALSE(settings->activeSelf());
    EXPECT_FALSE(Input::cursorLocked()) << "not before a click into the world";

    click();
    EXPECT_TRUE(Input::cursorLocked());
    EXPECT_FALSE(laptop->activeSelf()) << "the click that takes the pointer does nothing else";
    const float yaw = player->yaw();
    input.QueueMouseMotion({100.0f, 0.0f});
    engine.Frame();
    EXPECT_NEAR(player->yaw(), yaw + 100.0f * player->LookDegreesPerPixel().x, 1e-3f) << "motion looks, no button held";
    input.QueueMouseMotion({-100.0f, 0.0f});
    engine.Frame();
    engine.Frame();

    input.QueueMouseButton(0, true);
    input.QueueMouseButton(0, false);
    engine.Frame();
    engine.Frame();
    ASSERT_TRUE(laptop->activeSelf()) << "the left button uses what the crosshair is on";
    EXPECT_FALSE(Input::cursorLocked()) << "free to click the panel";
    Key(engine::Key::Escape);
    EXPECT_FALSE(laptop->activeSelf());
    EXPECT_TRUE(Input::cursorLocked()) << "taken again once the panel is closed";

    Key(engine::Key::Escape);
    EXPECT_FALSE(Input::cursorLocked());
    EXPECT_FALSE(pause->activeSelf()) << "the first Esc only gives the pointer back";
    Key(engine::Key::Escape);
    EXPECT_TRUE(pause->activeSelf());

    // The store built again (the next day, a restart) shows the saved setting switched on.
    SceneManager::LoadScene(game::StoreScene);
    for (int i = 0; i < 3; ++i) engine.Frame();
    toggle = Find("HUD/Settings Panel/Mouse Look Row/Mouse Look Toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetComponent<Image>()->sprite.get(), UIHandler::Instance()->on.get());
}

} // namespace
