#pragma once

#include "engine/audio/AudioClip.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Clips owned together, looked up by name.
struct ClipSet {
    std::vector<std::unique_ptr<AudioClip>> clips;

    /// The clip named `name`, or null.
    AudioClip* Find(std::string_view name) const;
    std::vector<std::string> names() const;
};

/// The game's own small synthesiser: every sound is made in code from tones,
/// noise and envelopes, mono at 44.1 kHz, the same samples on every run.
struct Synth {
    using Samples = std::vector<float>;
    static constexpr int SampleRate = AudioClip::DefaultFrequency;

    enum class Wave { Sine, Square, Triangle, Saw };

    /// Attack, decay and release in seconds; sustain as a fraction of the peak.
    /// The release ends with the sound, so a note's length includes it.
    struct Envelope {
        float attackSeconds = 0.005f;
        float decaySeconds = 0.05f;
        float sustainLevel = 0.7f;
        float releaseSeconds = 0.05f;
    };

    /// Number of samples in `seconds` (rounded, never negative).
    static std::size_t SampleCount(float seconds);
    /// Frequency of a MIDI note number (69 is A4 = 440 Hz).
    static float NoteHz(int midiNote);

    static Samples Silence(float seconds);
    /// A steady tone of `amplitude` (peak).
    static Samples Tone(float hz, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f);
    /// A tone gliding from `fromHz` to `toHz` (exponentially, as the ear hears pitch).
    static Samples Sweep(float fromHz, float toHz, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f);
    /// White noise from a fixed seed.
    static Samples Noise(float seconds, float amplitude = 0.5f, std::uint32_t seed = 1);
    /// Several tones together, each at amplitude / count.
    static Samples Chord(const std::vector<float>& hz, float seconds, Wave wave = Wave::Sine, float amplitude = 0.5f);

    /// Shapes `samples` in place with `envelope`.
    static void ApplyEnvelope(Samples& samples, const Envelope& envelope);
    /// A one-pole low-pass filter (dull thuds out of noise).
    static void LowPass(Samples& samples, float cutoffHz);
    /// Adds `sound` × `gain` into `into` from `atSeconds` on, growing `into` as needed.
    static void MixInto(Samples& into, const Samples& sound, float atSeconds, float gain = 1.0f);
    /// Scales so that the loudest sample is `peak` (silence stays silent).
    static void Normalize(Samples& samples, float peak = 0.8f);

    /// A clip of mono samples.
    static std::unique_ptr<AudioClip> MakeClip(std::string name, Samples samples);

    /// The game's sounds: "ScannerBeep", "CashRegister", "Coins", "CardPayment",
    /// "BoxDrop", "BoxOpen", "PickUp", "Placing", "DoorChime", "Notification",
    /// "ButtonClick", "LevelUp", and "BackgroundTune" (loops seamlessly).
    static ClipSet BuildGameClips();
};

} // namespace engine
