/*
 * Runs the real store scene and checks the order in which its guidance appears: the walking hint,
 * then the looking hint, then the text box. The tutorial flags live in the saved preferences.
 * Flags written before Load start the scene at a later stage, while flags written after it imitate
 * a player finishing a hint; a frame must then run before the scene has reacted. Objects are found
 * by their path in the hierarchy, so renaming or moving one in the scene breaks these tests.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/customers/Customer.hpp"
#include "game/shelves/ShelfParentHandler.hpp"
#include "engine/core/Camera.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/GameManager.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <string_view>

using namespace engine;
using namespace game;

namespace {

class StoreTutorial : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the engine goes first, while the log capture and
    // the scoped preferences are still in place.
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    // Registers the scene but does not load it, so that a test can still write its flags before
    // Load builds the store from them.
    void SetUp() override {
        SceneManager::Register(StoreScene, "Store", BuildStoreScene);
        Prefs::SetString("MarketName", "TEST");
    }

    void Load() {
        SceneManager::LoadScene(StoreScene);
        for (int i = 0; i < 3; ++i) engine.Frame();
    }

    GameObject* Find(std::string_view path) { return test::FindByPath(engine, path); }

    GameObject* Box() { return Find("HUD/Tutorial Box"); }
    std::string BoxText() { return Find("HUD/Tutorial Box/Text")->GetComponent<Text>()->text; }
};

TEST_F(StoreTutorial, TheLookingHintFollowsTheWalkingHintThenTheLaptopStage) {
    Prefs::SetInt("myLanguage", 1);
    Load();
    GameObject* moveHint = Find("HUD/Controls/Move Hint");
    GameObject* turnHint = Find("HUD/Controls/Turn Hint");
    auto* player = engine.FindObjectOfType<FirstPersonController>();
    ASSERT_TRUE(moveHint && turnHint && player);
    EXPECT_TRUE(moveHint->activeSelf());
    EXPECT_FALSE(turnHint->activeSelf());
    EXPECT_FALSE(player->canRotate);
    EXPECT_FALSE(Box()->activeSelf());

    // What the controller does after the first steps.
    Prefs::SetInt("MovingTutorial", 1);
    // The flag alone is not enough: the hint object has to be closed as well, which the next test
    // shows from the other side.
    moveHint->SetActive(false);
    engine.Frame();
    EXPECT_TRUE(turnHint->activeSelf());
    EXPECT_TRUE(player->canRotate);
    EXPECT_FALSE(Box()->activeSelf()) << "one message at a time";

    Prefs::SetInt("RotatingTutorial", 1);
    turnHint->SetActive(false);
    engine.Frame();
    EXPECT_TRUE(Box()->activeSelf());
    EXPECT_EQ(BoxText(), LocalizationManager::GetArabicTranslation("computer_tutorial"));
}

TEST_F(StoreTutorial, HidingTheControlsDoesNotCountAsTheWalkingHintClosing) {
    Load();
    GameObject* controls = Find("HUD/Controls");
    Prefs::SetInt("MovingTutorial", 1); // walked, but the hint is still up
    // Switching the parent off also takes the hint out of the active hierarchy, though its own
    // activeSelf stays true. Code that took any deactivation for a closed hint would move on to
    // the looking hint here, since the flag is already set.
    controls->SetActive(false);
    controls->SetActive(true);
    engine.Frame();
    EXPECT_FALSE(Find("HUD/Controls/Turn Hint")->activeSelf());
}

TEST_F(StoreTutorial, TheBoxClosesAtItsButtonAndWhenServingStarts) {
    Prefs::SetInt("MovingTutorial", 1);
    Prefs::SetInt("RotatingTutorial", 1);
    Load();
    ASSERT_TRUE(Box()->activeSelf());
    Find("HUD/Tutorial Box/Close")->GetComponent<Button>()->onClick.Invoke();
    EXPECT_FALSE(Box()->activeSelf());
    EXPECT_TRUE(Find("Laptop Desk/Laptop Pointer")->activeSelf()) << "the pointers stay";

    TutorialManager::Instance()->StartCounterTutorial();
    ASSERT_TRUE(Box()->activeSelf());
    GameManager::Instance()->CanStartChecking(true);
    EXPECT_FALSE(Box()->activeSelf());
    // Back to not serving, so that the second call with true below is a fresh start of serving and
    // not a repeat.
    GameManager::Instance()->CanStartChecking(false);

    // A later message in the box (a locked unit's) is not closed by serving again.
    TutorialManager::Instance()->SetTutTxt("Upgrade your store level to 2 and 300 cash to purchase this shelf.");
    GameManager::Instance()->CanStartChecking(true);
    EXPECT_TRUE(Box()->activeSelf());
}

TEST_F(StoreTutorial, TheBannerNeverCoversTheTutorialBoxNorAButton) {
    Prefs::SetInt("MovingTutorial", 1);
    Prefs::SetInt("RotatingTutorial", 1);
    Load();
    // The comparisons are strict, so rectangles that only touch do not overlap: with a from 0 to
    // 100 and b starting at 100, 100 < 100 is false.
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    // The shapes run from 4:3 (1024x768) to more than 2:1 (2340x1080), because a layout that fits
    // one aspect ratio can collide at another.
    for (const auto& size : {std::pair{1280, 720}, std::pair{800, 450}, std::pair{2340, 1080}, std::pair{1024, 768}}) {
        Screen::SetSize(size.first, size.second);
        engine.Frame();
        const Rect banner = Find("HUD/Instruction")->GetComponent<RectTransform>()->ScreenRect();
        const Rect box = Box()->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_FALSE(overlap(banner, box)) << size.first << "x" << size.second;
        for (const char* button : {"HUD/Controls/Hand Button", "HUD/Controls/Drop Box Button",
                                   "HUD/Controls/Dispose Box Button", "HUD/Controls/Rotate Left Button",
                                   "HUD/Controls/Rotate Right Button", "HUD/Controls/Joystick"}) {
            const Rect r = Find(button)->GetComponent<RectTransform>()->ScreenRect();
            EXPECT_FALSE(overlap(banner, r)) << button << " at " << size.first << "x" << size.second;
        }
    }
}

} // namespace
