/*
 * Runs the tutorial manager in a small scene and checks which pointers, hints and text it shows. A
 * stage call switches on its own pointer list, switches the other lists off, opens the box and
 * writes the line in the saved language, letter by letter if the label has an animator. The later
 * fixture covers the automatic start, where Prefs keys record what is done: hints come first, then
 * the earliest unfinished stage. Progress depends on frames, so those tests set the keys before
 * the first frame runs.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Text.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "game/localisation/LocalizationManager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;
using game::TutorialManager;

namespace {

using Pointers = std::vector<Ref<GameObject>>;

// Holds a manager with its box, label and seven pointer lists wired by hand. No frame runs in
// SetUp, so a test can still set Prefs keys or attach hints before the manager's start routine
// reads them.
class Tutorial : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    TutorialManager* tutorial = nullptr;
    Text* text = nullptr;

    // Two pointers per list, so a stage that switched only the first entry would be caught. They
    // start inactive, which means an active one was switched on by the manager.
    Pointers Make(const char* name) {
        Pointers list;
        for (int i = 0; i < 2; ++i) {
            GameObject* pointer = GameObject::Create(name);
            pointer->SetActive(false);
            list.push_back(pointer);
        }
        return list;
    }

    void SetUp() override {
        tutorial = GameObject::Create("TutorialManager")->AddComponent<TutorialManager>();
        // The label hangs under the inactive box, so its text becomes visible only once a stage
        // opens the box.
        GameObject* box = GameObject::Create("TutorialBox");
        box->SetActive(false);
        tutorial->tutObj = box;
        text = GameObject::Create("Text", box->transform())->AddComponent<Text>();
        tutorial->tutTxt = text;
        tutorial->ComputerTut = Make("Computer");
        tutorial->DeliveryTut = Make("Delivery");
        tutorial->ShelfTut = Make("Shelf");
        tutorial->DustbinTut = Make("Dustbin");
        tutorial->ShelfPriceTut = Make("Price");
        tutorial->ShopOCTut = Make("Shop");
        tutorial->CheckoutCounterTut = Make("Counter");
    }

    // Returns addresses, not copies, because ExpectOnly tells the lists apart by identity.
    std::vector<const Pointers*> Lists() const {
        return {&tutorial->ComputerTut, &tutorial->DeliveryTut,   &tutorial->ShelfTut, &tutorial->DustbinTut,
                &tutorial->ShelfPriceTut, &tutorial->ShopOCTut, &tutorial->CheckoutCounterTut};
    }

    // Exactly the objects of `shown` are active among all pointers.
    void ExpectOnly(const Pointers& shown) const {
        // The match is by address: pass one of the manager's own lists. Anything else, such as the
        // empty list in ExpectOnly({}), matches none of them and so demands that every pointer is
        // inactive.
        for (const Pointers* list : Lists())
            for (const auto& pointer : *list)
                EXPECT_EQ(pointer->activeSelf(), list == &shown) << pointer->name;
    }
};

TEST_F(Tutorial, EachStageShowsItsPointersAloneAndItsText) {
    // Each row pairs a stage call with the list it must show, the name it must log and the key of
    // its text.
    const struct {
        std::function<void()> start;
        const Pointers* pointers;
        const char* logged;
        const char* textKey;
    } stages[] = {
        {[this] { tutorial->StartComputerTutorial(); }, &tutorial->ComputerTut, "StartComputerTutorial", "computer_tutorial"},
        {[this] { tutorial->StartDeliveryTutorial(); }, &tutorial->DeliveryTut, "StartDeliveryTutorial", "delivery_tutorial"},
        {[this] { tutorial->StartShelfSettingTutorial(); }, &tutorial->ShelfTut, "StartShelfSettingTutorial", "shelf_setting_tutorial"},
        {[this] { tutorial->StartDustbinTutorial(); }, &tutorial->DustbinTut, "StartDustbinTutorial", "dustbin_tutorial"},
        {[this] { tutorial->StartPriceSettingTutorial(); }, &tutorial->ShelfPriceTut, "StartPriceSettingTutorial", "price_setting_tutorial"},
        {[this] { tutorial->ShopOpenCloseTutorial(); }, &tutorial->ShopOCTut, "ShopOpenCloseTutorial", "shop_open_close_tutorial"},
        {[this] { tutorial->StartCounterTutorial(); }, &tutorial->CheckoutCounterTut, "StartCounterTutorial", "counter_tutorial"},
    };
    // The stages run one after another on the same manager, so each pass also proves that the
    // pointers of the stage before were switched off.
    for (const auto& stage : stages) {
        stage.start();
        ExpectOnly(*stage.pointers);
        EXPECT_TRUE(log.Contains(stage.logged));
        EXPECT_TRUE(tutorial->tutObj->activeSelf());
        EXPECT_EQ(text->text, game::LocalizationManager::GetEnglishTranslation(stage.textKey));
    }
    // The loop compares with the lookup itself; this spells out the last sentence, so a lookup
    // that merely returned its key would fail here.
    EXPECT_EQ(text->text, "Let's go to your checkout counter.");
}

TEST_F(Tutorial, StageTextFollowsTheLanguageAndSetTutTxtDoesNotTranslate) {
    Prefs::SetInt("myLanguage", 2);
    tutorial->StartDustbinTutorial();
    EXPECT_EQ(text->text, game::LocalizationManager::GetPortugueseTranslation("dustbin_tutorial"));
    Prefs::SetInt("myLanguage", 1);
    tutorial->StartCounterTutorial();
    EXPECT_EQ(text->text, game::LocalizationManager::GetArabicTranslation("counter_tutorial"));

    // The same key that was translated two lines earlier now appears literally: SetTutTxt writes
    // what it is given, and translation belongs to the stage calls.
    tutorial->SetTutTxt("counter_tutorial");
    EXPECT_EQ(text->text, "counter_tutorial");
}

TEST_F(Tutorial, ActivatingAStagesOwnListKeepsItShown) {
    tutorial->StartDustbinTutorial();
    // The list passed in is the one already showing. Hiding the lists has to come before showing
    // the chosen one, or the stage would switch off its own pointers.
    tutorial->ActivateTutorials(tutorial->DustbinTut);
    ExpectOnly(tutorial->DustbinTut);
}

TEST_F(Tutorial, RotationHintOnlyUntilTheKeyIsSet) {
    GameObject* hint = GameObject::Create("RotateHint");
    hint->SetActive(false);
    tutorial->rotateTut = hint;
    auto* player = GameObject::Create("Player");
    auto* fpc = player->AddComponent<FirstPersonController>();
    // Turning starts off so that the second half can show the hint call switching it on.
    fpc->canRotate = false;
    tutorial->controller = fpc;

    // The finished state is tested first, while hint and turning are both still off; after the
    // other half they would be on and the check would mean nothing.
    Prefs::SetInt("RotatingTutorial", 1);
    tutorial->ShowRotationTutorial();
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(fpc->canRotate);

    Prefs::SetInt("RotatingTutorial", 0);
    tutorial->ShowRotationTutorial();
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_TRUE(fpc->canRotate);
}

TEST_F(Tutorial, ALabelWithAnAnimatorWritesTheLineOutExceptArabic) {
    auto* reveal = text->gameObject()->AddComponent<game::WordByWordText>();
    // At 0.1 s a letter the 34 letters need about 3.4 s, so one frame shows only a beginning and
    // the 4 s run below shows the whole line.
    reveal->letterDelay = 0.1f;
    tutorial->StartCounterTutorial(); // "Let's go to your checkout counter.": 34 letters
    engine.Frame();
    EXPECT_LT(text->text.size(), 34u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // label holds a prefix of the sentence.
    EXPECT_EQ(std::string("Let's go to your checkout counter.").rfind(text->text, 0), 0u) << text->text;
    engine.RunFor(4.0);
    EXPECT_EQ(text->text, "Let's go to your checkout counter.");

    // A new line replaces one still being written; Arabic shows whole at once.
    tutorial->StartDustbinTutorial();
    // Half a second is about five letters at this delay, which leaves the line unfinished when the
    // next stage replaces it.
    engine.RunFor(0.5);
    Prefs::SetInt("myLanguage", 1);
    tutorial->StartPriceSettingTutorial();
    // The extra second gives a leftover reveal time to write over the Arabic line if it had not
    // been stopped.
    engine.RunFor(1.0);
    EXPECT_EQ(text->text, game::LocalizationManager::GetArabicTranslation("price_setting_tutorial"));
}

// The start routine: hints first, one at a time, then the first early stage not yet done.
class StartRoutine : public Tutorial {
protected:
    GameObject* moveHint = nullptr;
    GameObject* turnHint = nullptr;
    FirstPersonController* fpc = nullptr;

    void SetUp() override {
        // The base must run first: it creates the manager that the hints and the controller are
        // attached to below.
        Tutorial::SetUp();
        moveHint = GameObject::Create("MoveHint");
        turnHint = GameObject::Create("TurnHint");
        moveHint->SetActive(false);
        turnHint->SetActive(false);
        tutorial->moveTut = moveHint;
        tutorial->rotateTut = turnHint;
        fpc = GameObject::Create("Player")->AddComponent<FirstPersonController>();
        // Both flags start opposite to what a fresh save must produce, walking allowed and looking
        // blocked, so the first test sees them change.
        fpc->canMove = false;
        fpc->canRotate = true;
        tutorial->controller = fpc;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame();
    }
};

TEST_F(StartRoutine, FreshSaveShowsTheHintsOneAtATimeThenTheLaptopStage) {
    Prefs::SetInt("myLanguage", 2);
    Frames(2);
    EXPECT_TRUE(moveHint->activeSelf());
    EXPECT_TRUE(fpc->canMove);
    EXPECT_FALSE(fpc->canRotate) << "no looking around before the looking hint";
    EXPECT_FALSE(tutorial->tutObj->activeSelf()) << "one message at a time: the walking hint alone";

    // The walking hint closes and the scene shows the looking hint; the laptop waits for it.
    moveHint->SetActive(false);
    // The test plays the scene's part here: it hides the hint, records it as done and asks for the
    // next one. The manager does not open the looking hint by itself at this point.
    Prefs::SetInt("MovingTutorial", 1);
    tutorial->ShowRotationTutorial();
    // Several frames pass with the looking hint open, to show that the laptop stage waits for the
    // hint to close and not merely for a frame.
    Frames(3);
    EXPECT_TRUE(turnHint->activeSelf());
    EXPECT_TRUE(fpc->canRotate);
    EXPECT_FALSE(tutorial->tutObj->activeSelf());
    ExpectOnly({});

    turnHint->SetActive(false);
    Frames(1);
    EXPECT_TRUE(tutorial->tutObj->activeSelf());
    EXPECT_EQ(text->text, game::LocalizationManager::GetPortugueseTranslation("computer_tutorial"));
    ExpectOnly(tutorial->ComputerTut);
}

TEST_F(StartRoutine, ResumesAtTheFirstEarlyStageNotDone) {
    // The keys are checked in order and the first one unset wins: with only DeliveryTutorial done,
    // the laptop stage still starts.
    const struct {
        std::vector<const char*> done;
        const char* textKey; // nullptr: no stage starts
    } cases[] = {
        {{}, "computer_tutorial"},
        {{"LaptopTut"}, "delivery_tutorial"},
        {{"LaptopTut", "DeliveryTutorial"}, "shelf_setting_tutorial"},
        {{"DeliveryTutorial"}, "computer_tutorial"},
        // Later stages start only from the player's actions.
        {{"LaptopTut", "DeliveryTutorial", "ShelfSettingTutorial"}, nullptr},
    };
    // With both hints marked done the routine goes straight to the stages, so the managers below
    // need no hint objects or controller.
    Prefs::SetInt("MovingTutorial", 1);
    Prefs::SetInt("RotatingTutorial", 1);
    for (const auto& c : cases) {
        // The cases share one Prefs store, so keys set by the case before must be cleared.
        for (const char* key : {"LaptopTut", "DeliveryTutorial", "ShelfSettingTutorial"}) Prefs::SetInt(key, 0);
        for (const char* key : c.done) Prefs::SetInt(key, 1);
        // A manager of its own per case: the routine runs once, when it first becomes active.
        auto* manager = GameObject::Create("TutorialManager")->AddComponent<TutorialManager>();
        // The box and label are attached before the frame below, in which the routine starts and
        // needs them.
        GameObject* box = GameObject::Create("TutorialBox");
        box->SetActive(false);
        manager->tutObj = box;
        auto* label = GameObject::Create("Text", box->transform())->AddComponent<Text>();
        manager->tutTxt = label;
        engine.Frame();
        if (c.textKey) {
            EXPECT_TRUE(box->activeSelf()) << c.textKey;
            EXPECT_EQ(label->text, game::LocalizationManager::GetEnglishTranslation(c.textKey));
        } else {
            EXPECT_FALSE(box->activeSelf()) << "no stage after the shelf-stocking one";
        }
    }
}

TEST_F(StartRoutine, WalkedButNeverLookedShowsTheLookingHintAtOnce) {
    // Walked, then quit before the walking hint closed: nothing would show the looking hint, and
    // with looking off the tutorial would wait for good.
    Prefs::SetInt("MovingTutorial", 1);
    // With the laptop stage done too, the stage that follows the hint is delivery, which shows
    // that the wait and the resuming work together.
    Prefs::SetInt("LaptopTut", 1);
    Frames(2);
    EXPECT_FALSE(moveHint->activeSelf());
    EXPECT_TRUE(turnHint->activeSelf());
    EXPECT_TRUE(fpc->canRotate);
    EXPECT_FALSE(tutorial->tutObj->activeSelf());

    turnHint->SetActive(false);
    Frames(1);
    EXPECT_EQ(text->text, game::LocalizationManager::GetEnglishTranslation("delivery_tutorial"));
    ExpectOnly(tutorial->DeliveryTut);
}

} // namespace
