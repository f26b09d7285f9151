#include "game/scenes/store/Tutorial.hpp"

#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "game/core/SharedPref.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/guidance/WordByWordText.hpp"
#include "engine/ui/Text.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/HiddenEvent.hpp"

namespace game::scene {

using engine::GameObject;

namespace {
constexpr float TutorialLetterDelaySec = 0.03f; // a two-line stage text in about three seconds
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
