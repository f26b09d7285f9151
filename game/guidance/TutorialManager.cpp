/*
 * Chooses the first unfinished tutorial from flags in Prefs and presents it. Start launches a
 * coroutine that waits out the looking hint if needed, then begins at most one stage. The stage
 * methods share StartStage, which swaps the visible pointers and then fills the text box. The
 * flags are only read here, so a stage comes back on the next start until its flag is set to 1.
 */
#include "game/guidance/TutorialManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SharedPref.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "game/localisation/LocalizationManager.hpp"

namespace game {

namespace {

// A missing key reads as 0, so on a new save no stage is done.
bool Done(std::string_view key) { return engine::Prefs::GetInt(key, 0) == 1; }

} // namespace

void TutorialManager::Start() { StartCoroutine(StartRoutine()); }

engine::Task TutorialManager::StartRoutine() {
    if (!Done(SharedPref::MovingTutorial)) {
        if (engine::GameObject* hint = moveTut.get()) hint->SetActive(true);
        if (engine::FirstPersonController* fpc = controller.get()) {
            fpc->canMove = true;
            // Looking stays locked while walking is taught; ShowRotationTutorial unlocks it.
            fpc->canRotate = false;
        }
    } else if (!Done(SharedPref::RotatingTutorial)) {
        // The scene shows the looking hint when the walking hint closes; a player who walked
        // but quit before that would otherwise wait here for good, with looking switched off.
        ShowRotationTutorial();
    }
    if (!Done(SharedPref::RotatingTutorial)) {
        // Waits for the hint to appear before waiting for it to close. With the second wait alone,
        // a hint not yet shown would count as already closed.
        co_await engine::WaitUntil{[this] { return rotateTut && rotateTut->activeSelf(); }};
        co_await engine::WaitUntil{[this] { return !rotateTut || !rotateTut->activeSelf(); }};
    }
    // The flags are read after the waits, so progress made meanwhile counts. With LaptopTut at 1
    // and DeliveryTutorial at 0 the delivery stage starts; with all three at 1 none does.
    if (!Done(SharedPref::LaptopTut))
        StartComputerTutorial();
    else if (!Done(SharedPref::DeliveryTutorial))
        StartDeliveryTutorial();
    else if (!Done(SharedPref::ShelfSettingTutorial))
        StartShelfSettingTutorial();
}

void TutorialManager::StartStage(const char* name, const std::vector<engine::Ref<engine::GameObject>>& pointers,
                                 const char* textKey) {
    // The name is used only for the log; textKey selects the words.
    engine::Log::Info(name);
    ActivateTutorials(pointers);
    SetTutTxt(GetLocalizedText(textKey));
}

void TutorialManager::StartComputerTutorial() { StartStage("StartComputerTutorial", ComputerTut, "computer_tutorial"); }
void TutorialManager::StartDeliveryTutorial() { StartStage("StartDeliveryTutorial", DeliveryTut, "delivery_tutorial"); }
void TutorialManager::StartShelfSettingTutorial() {
    StartStage("StartShelfSettingTutorial", ShelfTut, "shelf_setting_tutorial");
}
void TutorialManager::StartDustbinTutorial() { StartStage("StartDustbinTutorial", DustbinTut, "dustbin_tutorial"); }
void TutorialManager::StartPriceSettingTutorial() {
    StartStage("StartPriceSettingTutorial", ShelfPriceTut, "price_setting_tutorial");
}
void TutorialManager::ShopOpenCloseTutorial() { StartStage("ShopOpenCloseTutorial", ShopOCTut, "shop_open_close_tutorial"); }
void TutorialManager::StartCounterTutorial() {
    StartStage("StartCounterTutorial", CheckoutCounterTut, "counter_tutorial");
}

void TutorialManager::ShowRotationTutorial() {
    // A late call after the stage is done must not bring the hint back; canRotate is then left
    // alone too.
    if (engine::Prefs::GetInt(SharedPref::RotatingTutorial, 0) == 1) return;
    if (engine::GameObject* hint = rotateTut.get()) hint->SetActive(true);
    if (engine::FirstPersonController* fpc = controller.get()) fpc->canRotate = true;
}

void TutorialManager::SetTutTxt(const std::string& tut) {
    if (engine::GameObject* box = tutObj.get()) box->SetActive(true);
    engine::Text* text = tutTxt.get();
    if (!text) return;
    text->text = tut;
    // A box whose label has a letter-by-letter animator writes the line out. Arabic is held in
    // display order, so writing it out would start at the end of the sentence: it shows whole.
    auto* reveal = text->GetComponent<WordByWordText>();
    if (!reveal || engine::Prefs::GetInt(SharedPref::myLanguage, 0) == 1) {
        // The whole line is already on the label; a reveal still running for the previous line
        // would overwrite it.
        if (reveal) reveal->StopAllCoroutines();
        return;
    }
    // Both fields must be set before StartTextAnim, which takes the text and label from them.
    reveal->uiText = text;
    reveal->fullText = tut;
    reveal->StartTextAnim();
}

void TutorialManager::ActivateTutorials(const std::vector<engine::Ref<engine::GameObject>>& objects) {
    // Copied first: `objects` may be one of the lists below.
    const std::vector<engine::Ref<engine::GameObject>> shown = objects;
    for (const auto* list : {&ComputerTut, &DeliveryTut, &ShelfTut, &DustbinTut, &ShelfPriceTut, &ShopOCTut,
                             &CheckoutCounterTut})
        for (const auto& pointer : *list)
            if (engine::GameObject* object = pointer.get()) object->SetActive(false);
    // Showing comes after all the hiding, so an object listed in several stages ends up visible.
    // An empty list just hides everything.
    for (const auto& pointer : shown)
        if (engine::GameObject* object = pointer.get()) object->SetActive(true);
}

std::string TutorialManager::GetLocalizedText(const std::string& key) {
    // The language is read on each call, so a change affects the next text requested, not one
    // already shown.
    return LocalizationManager::GetTranslation(key, engine::Prefs::GetInt(SharedPref::myLanguage, 0));
}

} // namespace game
