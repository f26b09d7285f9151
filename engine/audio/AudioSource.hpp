#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/core/GameObject.hpp"

namespace engine {

class AudioMixer;

/// Plays a clip, once or looping, at a volume. Playback time follows game time
/// on the silent (headless) device and the frame's real time on a sound card;
/// a clip that is not looping stops by itself after its length. Disabling the
/// source or its object stops it; with `playOnAwake` it starts each time it is enabled.
class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    FIELDS(clip, loop, playOnAwake, volume_)

    /// Plays `clip` from its start (a warning when there is none).
    void Play();
    /// Stops and rewinds.
    void Stop();
    /// Holds playback where it is; isPlaying() reads false until UnPause.
    void Pause();
    void UnPause();

    /// Playing and not paused.
    bool isPlaying() const { return playing_ && !paused_; }
    /// Seconds into the clip (0 when stopped).
    float time() const { return static_cast<float>(time_); }
    float volume() const { return volume_; }
    /// Volume in [0, 1]; other values are clamped, NaN reads 0. Applies at once.
    void SetVolume(float volume);
    /// The device channel while heard on a sound card, else -1.
    int channel() const { return channel_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioMixer;

    float volume_ = 1.0f;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0.0;
    int channel_ = -1;
    bool channelLoops_ = false;
    Ref<AudioClip> playingClip_; ///< the clip Play started; a change of `clip` stops playback
};

} // namespace engine
