#include "game/frontend/SoundManager.hpp"

namespace game {

void SoundManager::PlaySound(SoundName /*name*/, engine::GameObject* /*targetObj*/) {} // Not built yet.
void SoundManager::SetMusicLevel(float /*level*/) {} // Not built yet.
void SoundManager::SetSoundLevel(float /*level*/) {} // Not built yet.

} // namespace game
