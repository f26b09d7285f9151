/*
 * Holds the play, pause and volume controls of a sound source and hands the actual playback to the
 * engine's AudioMixer. The mixer fills in the playback fields on Play; the other calls change
 * those fields here too, so they take effect even when no mixer is found.
 */
#include "engine/audio/AudioSource.hpp"

#include "engine/audio/AudioMixer.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <algorithm>

namespace engine {

namespace {
// Only Play asks for the mixer to be created; the other controls use one that already exists. Null
// without a current engine.
AudioMixer* Mixer(bool create) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    return create ? &engine->GetService<AudioMixer>() : engine->FindService<AudioMixer>();
}
} // namespace

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("AudioSource on '" + name() + "' has no clip to play");
        return;
    }
    if (AudioMixer* mixer = Mixer(true)) mixer->Start(*this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    if (AudioMixer* mixer = Mixer(false)) mixer->Halt(*this);
    // Halt has already cleared these when there is a mixer; without one this is what stops the
    // source.
    playing_ = paused_ = false;
    time_ = 0.0;
    channel_ = -1;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    if (AudioMixer* mixer = Mixer(false)) mixer->SetPaused(*this, true);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    if (AudioMixer* mixer = Mixer(false)) mixer->SetPaused(*this, false);
    paused_ = false;
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; // NaN fails the test and reads 0
    if (channel_ >= 0)
        if (AudioMixer* mixer = Mixer(false)) mixer->ApplyVolume(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace engine
