#pragma once

#include "engine/core/Engine.hpp"

#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioSource;

/// Plays every playing AudioSource at once. It starts on a silent device that
/// only keeps time (headless runs, tests); the window build calls OpenDevice(),
/// after which each source gets a channel of the sound card. Runs in the Update phase.
class AudioMixer final : public EngineService {
public:
    explicit AudioMixer(Engine& engine);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Opens the default sound card (44.1 kHz stereo). On failure logs one
    /// warning and stays silent; later calls then do nothing. Sources already
    /// playing stay silent until played again.
    bool OpenDevice();
    /// A sound card is open.
    bool deviceOpen() const { return deviceOpen_; }
    /// Sources playing or paused.
    int playingCount() const;

    /// One frame of playback time (the Update system calls it).
    void Step();

    // Used by AudioSource.
    void Start(AudioSource& source);
    void Halt(AudioSource& source);
    void SetPaused(AudioSource& source, bool paused);
    void ApplyVolume(AudioSource& source);

private:
    struct Device;

    void StartChannel(AudioSource& source, bool loops);
    void Finish(AudioSource& source, bool haltChannel);

    Engine& engine_;
    int systemId_ = 0;
    bool deviceOpen_ = false;
    bool openFailed_ = false;
    std::unique_ptr<Device> device_;
    std::vector<Ref<AudioSource>> playing_;
};

} // namespace engine
