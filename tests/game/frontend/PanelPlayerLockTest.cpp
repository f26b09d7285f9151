/*
 * Checks how showing and hiding a panel holds and releases the player. Panels share one
 * controller, and its two flags, canMove and canRotate, are the state they compete for. A panel
 * must give back what it found when it was shown, not simply free the player.
 */
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "game/frontend/PanelPlayerLock.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class PanelLock : public ::testing::Test {
protected:
    Engine engine;
    FirstPersonController* player = GameObject::Create("Player")->AddComponent<FirstPersonController>();

    // The panel is switched off before the component is added, so the controller is already
    // assigned when a test first shows it.
    GameObject* Panel(const char* name) {
        GameObject* panel = GameObject::Create(name);
        panel->SetActive(false);
        panel->AddComponent<game::PanelPlayerLock>()->controller = player;
        return panel;
    }
    bool Free() const { return player->canMove && player->canRotate; }
    // Not the plain opposite of Free: with just one of the two flags set, both helpers give false,
    // so a half-released player fails either check.
    bool Held() const { return !player->canMove && !player->canRotate; }
};

TEST_F(PanelLock, HoldsThePlayerWhileShownHoweverItCloses) {
    GameObject* laptop = Panel("Laptop");
    laptop->SetActive(true);
    EXPECT_TRUE(Held());
    laptop->SetActive(false);
    EXPECT_TRUE(Free());

    laptop->SetActive(true);
    // The panel is never hidden here, so the release has to come from its destruction, which is
    // given a frame to happen.
    Destroy(laptop); // the scene goes with the panel open
    engine.Frame();
    EXPECT_TRUE(Free());
}

TEST_F(PanelLock, APanelOverAnotherLockLeavesThatLockInPlace) {
    GameObject* laptop = Panel("Laptop");
    GameObject* pause = Panel("Pause");
    laptop->SetActive(true);
    pause->SetActive(true);
    pause->SetActive(false);
    EXPECT_TRUE(Held()) << "closing the pause menu must not free a player still at the laptop";
    laptop->SetActive(false);
    EXPECT_TRUE(Free());

    // Held by something else (an animation, checkout mode): pausing and resuming keeps it held.
    player->canMove = false;
    // Both flags are cleared by hand, with no panel involved. A lock that always set them to true
    // on closing would fail here.
    player->canRotate = false;
    pause->SetActive(true);
    pause->SetActive(false);
    EXPECT_TRUE(Held());
}

} // namespace
