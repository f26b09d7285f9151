/*
 * Gives buttons their press sound: AddToEveryButton walks a transform tree and attaches the
 * component where it is missing, and each attached component hooks the shared PlayClick to its own
 * button when it starts.
 */
#include "game/frontend/ButtonClickSound.hpp"

#include "engine/ui/Selectable.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"

#include <functional>

namespace game {

namespace {

void PlayClick() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(SoundName::ButtonClick);
}

void AddTo(engine::Transform* node) {
    engine::GameObject* object = node->gameObject();
    // The second test lets the same tree be walked again: a second component would add a second
    // listener and play the click twice.
    if (object->GetComponent<engine::Button>() && !object->GetComponent<ButtonClickSound>())
        object->AddComponent<ButtonClickSound>();
    for (int i = 0; i < node->childCount(); ++i) AddTo(node->GetChild(i));
}

} // namespace

void ButtonClickSound::Start() {
    if (engine::Button* button = GetComponent<engine::Button>()) button->onClick.AddListener(&PlayClick);
}

void ButtonClickSound::AddToEveryButton(engine::Transform* root) {
    if (root) AddTo(root);
}

} // namespace game
