#include "game/frontend/SoundManager.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/CharConv.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPrefs.hpp"
#include "game/frontend/SoundData.hpp"

#include <string>

namespace game {

namespace {

std::string ShortestText(float value) {
    char buffer[32];
    const auto result = engine::ToChars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

SoundManager::SoundManager() = default;
SoundManager::~SoundManager() = default;

void SoundManager::Start() { PlayBG(SoundName::Background); }

void SoundManager::PlayBG(SoundName name) {
    SoundData* table = data.get();
    engine::AudioSource* source = BG.get();
    if (!table || !source) return;
    for (const Sounds& entry : table->sounds) {
        // The search goes on after a match, which is how the last of several entries with the same
        // name ends up playing.
        if (entry.soundName != name) continue;
        source->loop = entry.loop;
        source->playOnAwake = false;
        source->clip = entry.clip;
        const float level = SavedRanges::Volume.Read(SharedPrefs::MusicLevel, 1.0f);
        engine::Log::Error(ShortestText(level));
        source->SetVolume(level);
        source->Play();
    }
}

void SoundManager::PlaySound(SoundName name, engine::GameObject* targetObj) {
    const bool temporary = targetObj == nullptr;
    if (temporary) targetObj = engine::GameObject::Create(SoundNameText(name), transform());
    // A source already on the object is reused, so a new sound there takes over its clip, loop
    // flag and volume.
    engine::AudioSource* source = targetObj->GetComponent<engine::AudioSource>();
    if (!source) {
        source = targetObj->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
    }
    bool played = false;
    if (SoundData* table = data.get()) {
        for (const Sounds& entry : table->sounds) {
            if (entry.soundName != name) continue;
            source->loop = entry.loop;
            source->playOnAwake = false;
            source->clip = entry.clip;
            source->SetVolume(SavedRanges::Volume.Read(SharedPrefs::SoundLevel, 1.0f));
            source->Play();
            played = true;
        }
    }
    // An object passed in belongs to the caller and is never destroyed here.
    if (!temporary) return;
    engine::AudioClip* clip = source->clip.get();
    if (!played || !clip) {
        // Nothing to hear: the temporary object would otherwise stay for good.
        engine::Log::Warning(std::string("No clip for the sound ") + SoundNameText(name));
        engine::Destroy(targetObj);
        return;
    }
    // A looping clip has no end to wait for, so no removal is scheduled for it.
    if (!source->loop) StartCoroutine(RemoveAfter(targetObj, clip->length()));
}

engine::Task SoundManager::RemoveAfter(engine::Ref<engine::GameObject> object, float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // The object may be gone before the time is up, for example with its parent; the Ref is then
    // empty and nothing is left to do.
    if (engine::GameObject* target = object.get()) engine::Destroy(target);
}

void SoundManager::SetMusicLevel(float level) {
    engine::Prefs::SetFloat(SharedPrefs::MusicLevel, level);
    // PlayBG reads the saved level only when the music starts, so music that is already playing
    // has to be changed directly.
    if (engine::AudioSource* source = BG.get()) source->SetVolume(level);
}

// No source needs changing: PlaySound reads the saved level for each sound, so the new one counts
// from the next sound on.
void SoundManager::SetSoundLevel(float level) { engine::Prefs::SetFloat(SharedPrefs::SoundLevel, level); }

void SoundManager::UseGeneratedSounds() {
    auto clips = std::make_unique<engine::ClipSet>(engine::Synth::BuildGameClips());
    // The table is replaced before the clip set, so on a repeated call the old table goes before
    // the clips it refers to. Moving the unique_ptr afterwards does not move the ClipSet itself,
    // so what the new table took from it stays valid.
    ownedData_ = SoundData::FromGameClips(*clips);
    ownedClips_ = std::move(clips);
    data = ownedData_.get();
}

} // namespace game
