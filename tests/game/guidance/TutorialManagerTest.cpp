#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Text.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/localisation/LocalizationManager.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace engine;
using game::TutorialManager;

namespace {

using Pointers = std::vector<Ref<GameObject>>;

class Tutorial : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    TutorialManager* tutorial = nullptr;
    Text* text = nullptr;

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

    std::vector<const Pointers*> Lists() const {
        return {&tutorial->ComputerTut, &tutorial->DeliveryTut,   &tutorial->ShelfTut, &tutorial->DustbinTut,
                &tutorial->ShelfPriceTut, &tutorial->ShopOCTut, &tutorial->CheckoutCounterTut};
    }

    // Exactly the objects of `shown` are active among all pointers.
    void ExpectOnly(const Pointers& shown) const {
        for (const Pointers* list : Lists())
            for (const auto& pointer : *list)
                EXPECT_EQ(pointer->activeSelf(), list == &shown) << pointer->name;
    }
};

TEST_F(Tutorial, EachStageShowsItsPointersAloneAndItsText) {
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
    for (const auto& stage : stages) {
        stage.start();
        ExpectOnly(*stage.pointers);
        EXPECT_TRUE(log.Contains(stage.logged));
        EXPECT_TRUE(tutorial->tutObj->activeSelf());
        EXPECT_EQ(text->text, game::LocalizationManager::GetEnglishTranslation(stage.textKey));
    }
    EXPECT_EQ(text->text, "Let's go to your checkout counter.");
}

TEST_F(Tutorial, StageTextFollowsTheLanguageAndSetTutTxtDoesNotTranslate) {
    Prefs::SetInt("myLanguage", 2);
    tutorial->StartDustbinTutorial();
    EXPECT_EQ(text->text, game::LocalizationManager::GetPortugueseTranslation("dustbin_tutorial"));
    Prefs::SetInt("myLanguage", 1);
    tutorial->StartCounterTutorial();
    EXPECT_EQ(text->text, game::LocalizationManager::GetArabicTranslation("counter_tutorial"));

    tutorial->SetTutTxt("counter_tutorial");
    EXPECT_EQ(text->text, "counter_tutorial");
}

TEST_F(Tutorial, ActivatingAStagesOwnListKeepsItShown) {
    tutorial->StartDustbinTutorial();
    tutorial->ActivateTutorials(tutorial->DustbinTut);
    ExpectOnly(tutorial->DustbinTut);
}

TEST_F(Tutorial, RotationHintOnlyUntilTheKeyIsSet) {
    GameObject* hint = GameObject::Create("RotateHint");
    hint->SetActive(false);
    tutorial->rotateTut = hint;
    auto* player = GameObject::Create("Player");
    auto* fpc = player->AddComponent<FirstPersonController>();
    fpc->canRotate = false;
    tutorial->controller = fpc;

    Prefs::SetInt("RotatingTutorial", 1);
    tutorial->ShowRotationTutorial();
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_FALSE(fpc->canRotate);

    Prefs::SetInt("RotatingTutorial", 0);
    tutorial->ShowRotationTutorial();
    EXPECT_TRUE(hint->activeSelf());
    EXPECT_TRUE(fpc->canRotate);
}

} // namespace
