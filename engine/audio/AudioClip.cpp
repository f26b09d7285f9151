/*
 * Checks sample data before a clip is built from it, so that a clip which exists has one or two
 * channels, a positive rate and whole frames; 16-bit input is converted to float and goes through
 * the same checks.
 */
#include "engine/audio/AudioClip.hpp"

#include "engine/core/Log.hpp"

namespace engine {

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    if (channels != 1 && channels != 2) {
        Log::Error("Audio clip '" + name + "' needs 1 or 2 channels, not " + std::to_string(channels));
        return nullptr;
    }
    if (frequency <= 0) {
        Log::Error("Audio clip '" + name + "' needs a positive sample rate, not " + std::to_string(frequency));
        return nullptr;
    }
    // Relies on the channel check above, which rules out a division by zero. A mono clip passes
    // with any count, so only an odd count in stereo fails here.
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("Audio clip '" + name + "' has " + std::to_string(samples.size()) +
                   " samples, not a whole number of stereo frames");
        return nullptr;
    }
    return std::unique_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, frequency));
}

std::unique_ptr<AudioClip> AudioClip::CreateInt16(std::string name, const std::vector<std::int16_t>& samples,
                                                  int channels, int frequency) {
    std::vector<float> converted(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1, so the result stays
    // in range.
    for (std::size_t i = 0; i < samples.size(); ++i) converted[i] = static_cast<float>(samples[i]) / 32768.0f;
    return Create(std::move(name), std::move(converted), channels, frequency);
}

} // namespace engine
