#pragma once

#include "engine/core/Object.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A sound: PCM samples, mono or stereo (interleaved), 44.1 kHz unless told.
/// An asset: whoever builds it owns it; sources refer to it through Ref.
class AudioClip final : public Object {
public:
    static constexpr int DefaultFrequency = 44100;

    /// A clip of float samples in [-1, 1] (louder ones are clipped when played).
    /// Null, with an error logged, for 0 or more than 2 channels, a frequency
    /// that is not positive, or a sample count that is not a whole number of frames.
    static std::unique_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels = 1,
                                             int frequency = DefaultFrequency);
    /// The same from 16-bit signed samples.
    static std::unique_ptr<AudioClip> CreateInt16(std::string name, const std::vector<std::int16_t>& samples,
                                                  int channels = 1, int frequency = DefaultFrequency);

    std::string name;

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// Sample frames (one sample per channel each).
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    /// Seconds the clip lasts.
    float length() const { return static_cast<float>(static_cast<double>(frames()) / frequency_); }
    /// Interleaved samples.
    const std::vector<float>& samples() const { return samples_; }

private:
    AudioClip(std::string clipName, std::vector<float> samples, int channels, int frequency)
        : name(std::move(clipName)), samples_(std::move(samples)), channels_(channels), frequency_(frequency) {}

    std::vector<float> samples_;
    int channels_;
    int frequency_;
};

} // namespace engine
