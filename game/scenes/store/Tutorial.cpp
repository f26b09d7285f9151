#include "game/scenes/store/Tutorial.hpp"

#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SharedPref.hpp"
#include "game/guidance/PointerPlacement.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/HiddenEvent.hpp"

#include <initializer_list>
#include <vector>

namespace game::scene {

using engine::GameObject;

namespace {
constexpr float TutorialLetterDelaySec = 0.03f; // a two-line stage text in about three seconds
}

TutorialManager* BuildTutorialManager(const StoreHud& hud, engine::FirstPersonController* controller,
                                      const TutorialPointers& pointers) {
    auto* tutorial = GameObject::Create("TutorialManager")->AddComponent<TutorialManager>();
    tutorial->moveTut = hud.moveHint;
    tutorial->rotateTut = hud.turnHint;
    tutorial->tutObj = hud.tutorialBox;
    tutorial->controller = controller;
    tutorial->tutTxt = hud.tutorialText;
    // A stage's pointers in the order the player meets them: the way through the door, then the goal.
    auto stage = [](std::initializer_list<GameObject*> way) {
        std::vector<engine::Ref<GameObject>> list;
        for (GameObject* pointer : way)
            if (pointer) list.emplace_back(pointer);
        return list;
    };
    GameObject* in = pointers.doorIn;
    GameObject* out = pointers.doorOut;
    tutorial->ComputerTut = stage({pointers.laptop});
    tutorial->DeliveryTut = stage({in, out, pointers.delivery});
    tutorial->ShelfTut = stage({out, in, pointers.shelf});
    tutorial->DustbinTut = stage({in, out, pointers.bin});
    tutorial->ShelfPriceTut = stage({out, in, pointers.price});
    tutorial->ShopOCTut = stage({pointers.shop});
    tutorial->CheckoutCounterTut = stage({pointers.counter});
    // Every pointer stands over the player's eye, so none lies across the view of what it marks.
    if (engine::Camera* eye = controller ? controller->camera() : nullptr)
        for (GameObject* pointer : {pointers.laptop, pointers.delivery, pointers.shelf, pointers.bin, pointers.price,
                                    pointers.shop, pointers.counter, in, out})
            if (auto* placement = pointer ? pointer->GetComponent<PointerPlacement>() : nullptr)
                placement->eyeHeight = eye->transform()->localPosition().y;
    return tutorial;
}

void WireTutorial(TutorialManager& tutorial, const StoreHud& hud, GameObject* counterPointer) {
    // The walking hint closes (the controller hides it after the first steps): looking around is next.
    if (hud.moveHint)
        hud.moveHint->AddComponent<HiddenEvent>()->onHidden.AddPersistentListener(
            &tutorial, [](engine::Object* target) {
                if (engine::Prefs::GetInt(SharedPref::MovingTutorial, 0) == 1)
                    static_cast<TutorialManager*>(target)->ShowRotationTutorial();
            });

    // Each tutorial line is written out letter by letter, quickly enough to read along.
    if (hud.tutorialText) {
        auto* reveal = hud.tutorialText->gameObject()->AddComponent<WordByWordText>();
        reveal->uiText = hud.tutorialText;
        reveal->letterDelay = TutorialLetterDelaySec;
    }

    GameObject* box = hud.tutorialBox;
    if (!box) return;
    auto hide = [](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(false); };
    if (hud.tutorialClose) hud.tutorialClose->onClick.AddPersistentListener(box, hide);
    // The counter stage is the last: once serving starts its pointer goes, and its text with it.
    if (counterPointer)
        counterPointer->AddComponent<HiddenEvent>()->onHidden.AddPersistentListener(box, [](engine::Object* target) {
            if (engine::Prefs::GetInt(SharedPref::CounterTut, 0) == 1) static_cast<GameObject*>(target)->SetActive(false);
        });
}

} // namespace game::scene
