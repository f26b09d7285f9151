#pragma once

#include "game/core/SingletonDoNotDestroy.hpp"
#include "game/frontend/SoundName.hpp"

namespace engine {
class AudioSource;
}

namespace game {

class SoundData;

/// Plays the music and the sound effects; lives for the whole run.
class SoundManager : public SingletonDoNotDestroy<SoundManager> {
public:
    engine::Ref<SoundData> data;          ///< the sound table
    engine::Ref<engine::AudioSource> BG;  ///< the music's source
    bool test = false;                    ///< editing aid only

    FIELDS(data, BG, test)

    /// Plays the effect `name` at the saved "SoundLevel" on `targetObj`, or on a temporary child object
    /// removed after the clip when there is no target.
    void PlaySound(SoundName name, engine::GameObject* targetObj = nullptr);
    /// Saves "MusicLevel" and applies it to the music at once.
    void SetMusicLevel(float level);
    /// Saves "SoundLevel"; effects started afterwards use it.
    void SetSoundLevel(float level);
};

} // namespace game
