/*
 * Keeps the clock of the sources that are playing and, once a sound card is open, gives them
 * SDL_mixer channels. Start puts a source on the playing list, Step advances its time and then
 * wraps or finishes it, and Halt ends it early. The playback state lives in private fields of the
 * source, which the mixer writes directly. Device holds the clips converted to the card's format.
 * Without a device, or when no channel can be had, a source has channel -1 and its time still
 * runs.
 */
#include "engine/audio/AudioMixer.hpp"

#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace engine {

namespace {
// The channel count starts at 32 and doubles while all are busy: 64, 128, then 256, where it
// stops.
constexpr int FirstChannelCount = 32;
constexpr int MostChannels = 256;
} // namespace

/// The open sound card and the clips converted to its format.
struct AudioMixer::Device {
    // The chunk points into `bytes` without copying them, so the two must live and go together.
    struct Converted {
        std::weak_ptr<detail::Anchor> clip; ///< tells a clip from a later one at the same address
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    int channelCount = 0;
    bool warnedFull = false;
    std::unordered_map<const AudioClip*, Converted> converted;

    // The order matters: the channels stop before the chunks they read are freed, and the chunks
    // are freed while the mixer is still open.
    ~Device() {
        Mix_HaltChannel(-1);
        for (auto& [clip, c] : converted) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    /// The clip in the device's format, converted on first use; null on failure.
    Mix_Chunk* ChunkFor(const AudioClip& clip) {
        auto it = converted.find(&clip);
        if (it != converted.end()) {
            if (it->second.clip.lock() == clip.anchor()) return it->second.chunk;
            Mix_FreeChunk(it->second.chunk); // the clip it was made for is gone
            converted.erase(it);
        }
        // Works on a copy because the clip's samples are read-only here. Infinite and NaN samples
        // become silence; clamping alone would not remove a NaN.
        std::vector<float> clipped(clip.samples().size());
        std::transform(clip.samples().begin(), clip.samples().end(), clipped.begin(),
                       [](float s) { return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f; });
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip.channels()), clip.frequency(), format,
                              static_cast<Uint8>(channels), frequency) < 0) {
            Log::Warning("Audio clip '" + clip.name + "' cannot be converted for the sound card: " + SDL_GetError());
            return nullptr;
        }
        Converted c;
        c.clip = clip.anchor();
        const std::size_t inBytes = clipped.size() * sizeof(float);
        cvt.len = static_cast<int>(inBytes);
        // SDL converts in place and needs room for the input size times len_mult, which covers the
        // largest intermediate step. The minimum of 4 bytes gives an empty clip a real buffer too.
        c.bytes.resize(std::max<std::size_t>(inBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)), 4));
        std::memcpy(c.bytes.data(), clipped.data(), inBytes);
        if (cvt.needed) {
            cvt.buf = c.bytes.data();
            if (SDL_ConvertAudio(&cvt) < 0) {
                Log::Warning("Audio clip '" + clip.name + "' cannot be converted for the sound card: " + SDL_GetError());
                return nullptr;
            }
            // Cuts the buffer to what the conversion produced. This has to come before the chunk
            // is made, since the chunk takes its length from the vector.
            c.bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
        } else {
            c.bytes.resize(inBytes);
        }
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
        if (!c.chunk) {
            Log::Warning("Audio clip '" + clip.name + "' cannot be loaded by the mixer: " + Mix_GetError());
            return nullptr;
        }
        // Read before `c` is moved into the map. Moving the vector hands over its heap buffer, so
        // the chunk's pointer into it stays valid.
        Mix_Chunk* chunk = c.chunk;
        converted.emplace(&clip, std::move(c));
        return chunk;
    }

    /// Frees conversions of clips that no longer exist (their channels were halted first).
    void Prune() {
        std::erase_if(converted, [](auto& entry) {
            // A conversion is kept only while its anchor is alive and still has a target; a live
            // anchor with a null target counts as a clip that is gone.
            if (!entry.second.clip.expired() && entry.second.clip.lock()->target) return false;
            Mix_FreeChunk(entry.second.chunk);
            return true;
        });
    }
};

AudioMixer::AudioMixer(Engine& engine) : engine_(engine) {
    systemId_ = engine_.AddSystem(FramePhase::Update, [this] { Step(); });
}

AudioMixer::~AudioMixer() {
    // The system goes first so that Step cannot run on a mixer being taken down. The sources then
    // forget their channels, because the numbers mean nothing once the device is closed.
    engine_.RemoveSystem(systemId_);
    for (const Ref<AudioSource>& ref : playing_)
        if (AudioSource* s = ref.get()) s->channel_ = -1;
    device_.reset();
}

bool AudioMixer::OpenDevice() {
    if (deviceOpen_) return true;
    // One failure is final for this mixer, which keeps later calls from trying the card again and
    // repeating the warning.
    if (openFailed_) return false;
    auto fail = [this](const std::string& reason) {
        openFailed_ = true;
        Log::Warning("Sound is off: the audio device could not be opened (" + reason + ")");
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    if (Mix_OpenAudio(AudioClip::DefaultFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        // The message is copied before the subsystem shuts down, since further SDL calls may
        // change the stored error text.
        const std::string reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason);
    }
    device_ = std::make_unique<Device>();
    // The card may not grant exactly what was asked for, so the actual format is read back;
    // ChunkFor converts clips to this one.
    Mix_QuerySpec(&device_->frequency, &device_->format, &device_->channels);
    device_->channelCount = Mix_AllocateChannels(FirstChannelCount);
    deviceOpen_ = true;
    return true;
}

int AudioMixer::playingCount() const {
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(),
                                          [](const Ref<AudioSource>& s) { return s && s->playing_; }));
}

// Any early return leaves the source with channel -1: it stays in the playing state and keeps
// time, only unheard. `playingClip_` must be set before the call.
void AudioMixer::StartChannel(AudioSource& source, bool loops) {
    source.channel_ = -1;
    source.channelLoops_ = loops;
    if (!device_) return;
    Mix_Chunk* chunk = device_->ChunkFor(*source.playingClip_);
    if (!chunk) return;
    // SDL_mixer takes -1 as the channel for the first free one, and as the loop count for endless
    // repeats; a loop count of 0 plays once.
    int channel = Mix_PlayChannel(-1, chunk, loops ? -1 : 0);
    while (channel < 0 && device_->channelCount < MostChannels) {
        device_->channelCount = Mix_AllocateChannels(device_->channelCount * 2);
        channel = Mix_PlayChannel(-1, chunk, loops ? -1 : 0);
    }
    if (channel < 0) {
        if (!device_->warnedFull) Log::Warning("Every sound channel is busy; further sounds play silently");
        device_->warnedFull = true;
        return;
    }
    source.channel_ = channel;
    ApplyVolume(source);
}

void AudioMixer::Start(AudioSource& source) {
    if (source.channel_ >= 0) Mix_HaltChannel(source.channel_);
    const bool listed = source.playing_;
    source.playing_ = true;
    source.paused_ = false;
    source.time_ = 0.0;
    // Set before StartChannel, which reads the clip from here. Keeping it apart from `clip` lets
    // Step notice a later change of clip.
    source.playingClip_ = source.clip;
    StartChannel(source, source.loop);
    if (!listed) playing_.push_back(&source);
}

// Resets the source but leaves its entry on the playing list. Step can therefore call this while
// walking the list by index, and sweeps out the ended entries afterwards.
void AudioMixer::Finish(AudioSource& source, bool haltChannel) {
    if (haltChannel && source.channel_ >= 0 && device_) Mix_HaltChannel(source.channel_);
    source.channel_ = -1;
    source.playing_ = source.paused_ = false;
    source.time_ = 0.0;
    source.playingClip_ = nullptr;
}

void AudioMixer::Halt(AudioSource& source) { Finish(source, true); }

void AudioMixer::SetPaused(AudioSource& source, bool paused) {
    // A source without a channel needs nothing here: its own paused flag, set by the caller, is
    // what stops the clock in Step.
    if (source.channel_ < 0 || !device_) return;
    if (paused) Mix_Pause(source.channel_);
    else Mix_Resume(source.channel_);
}

void AudioMixer::ApplyVolume(AudioSource& source) {
    // MIX_MAX_VOLUME is 128, so a volume of 0.5 sets the channel to 64.
    if (source.channel_ >= 0 && device_)
        Mix_Volume(source.channel_, static_cast<int>(std::lround(source.volume_ * MIX_MAX_VOLUME)));
}

void AudioMixer::Step() {
    // A sound card plays in real time whatever the time scale; the silent device keeps game time.
    const double dt = device_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        AudioSource* s = playing_[i].get();
        if (!s || !s->playing_) continue;
        const AudioClip* clip = s->playingClip_.get();
        if (!clip || s->clip.get() != clip) { // clip destroyed or swapped: what was playing ends
            Finish(*s, true);
            continue;
        }
        if (s->paused_) continue;
        s->time_ += dt;
        const double length = clip->length();
        if (s->time_ < length) {
            if (s->channel_ >= 0 && s->channelLoops_ && !s->loop) { // looping switched off: end this pass
                // The channel was started with endless repeats, so it is told when to stop. With a
                // length of 2 seconds and 1.25 played, it expires after 750 ms. Clearing
                // `channelLoops_` makes this happen once, and lets the wrap below see that the
                // channel no longer repeats.
                Mix_ExpireChannel(s->channel_, static_cast<int>(std::ceil((length - s->time_) * 1000.0)));
                s->channelLoops_ = false;
            }
            continue;
        }
        // A looping clip of zero length ends here as well, which keeps fmod from dividing by zero.
        if (!s->loop || length <= 0.0) {
            Finish(*s, false); // the card finishes the last few samples by itself
            continue;
        }
        // Keeps the overshoot, so the loop does not drift: 1.02 seconds into a 1 second clip
        // becomes 0.02. A long frame that spans several passes is handled the same way.
        s->time_ = std::fmod(s->time_, length);
        // A looping source without a channel also comes through here, so it tries for one at each
        // wrap.
        if (device_ && (s->channel_ < 0 || !s->channelLoops_)) { // looping switched on: start again, looping
            if (s->channel_ >= 0) Mix_HaltChannel(s->channel_);
            StartChannel(*s, true);
        }
    }
    std::erase_if(playing_, [](const Ref<AudioSource>& s) { return !s || !s->playing_; });
    if (device_) device_->Prune();
}

} // namespace engine
