#pragma once

#include "engine/core/Task.hpp"
#include "game/core/SingletonDoNotDestroy.hpp"
#include "game/frontend/SoundName.hpp"

#include <memory>

namespace engine {
class AudioSource;
struct ClipSet;
} // namespace engine

namespace game {

class SoundData;

/// Plays the music and the sound effects; lives for the whole run.
class SoundManager : public SingletonDoNotDestroy<SoundManager> {
public:
    SoundManager();
    ~SoundManager() override;

    engine::Ref<SoundData> data;          ///< the sound table
    engine::Ref<engine::AudioSource> BG;  ///< the music's source
    bool test = false;                    ///< editing aid only

    FIELDS(data, BG, test)

    /// Starts the music (Background).
    void Start() override;

    /// Plays the effect `name` at the saved "SoundLevel" on `targetObj`, or on a temporary child object
    /// removed after the clip when there is no target.
    void PlaySound(SoundName name, engine::GameObject* targetObj = nullptr);
    /// Plays the music `name` on BG at the saved "MusicLevel"; the last matching entry wins.
    void PlayBG(SoundName name);
    /// Saves "MusicLevel" and applies it to the music at once.
    void SetMusicLevel(float level);
    /// Saves "SoundLevel"; effects started afterwards use it.
    void SetSoundLevel(float level);

    /// Builds the game's generated clips and their sound table, owned by this manager, and makes
    /// the table `data` (scene set-up; a table already set is replaced).
    void UseGeneratedSounds();

private:
    engine::Task RemoveAfter(engine::Ref<engine::GameObject> object, float seconds);

    std::unique_ptr<engine::ClipSet> ownedClips_;
    std::unique_ptr<SoundData> ownedData_;
};

} // namespace game
