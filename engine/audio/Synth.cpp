/*
 * Makes the game's sounds from arithmetic alone, as mono sample buffers. Tone, Sweep, Noise and
 * Chord produce raw material, while LowPass, ApplyEnvelope and MixInto shape and layer it in
 * place. BuildGameClips combines them into named clips, scaling each one to a chosen peak before
 * MakeClip wraps it. Noise takes fixed seeds there, so each build gives the same sounds.
 */
#include "engine/audio/Synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

/// One sample of `wave` at phase `cycles` (whole cycles count from 0).
float WaveAt(Synth::Wave wave, double cycles) {
    // The fraction is in [0, 1) for negative input too, because floor rounds down. The triangle
    // starts at -1, crosses 0 at a quarter cycle and peaks at 1 halfway.
    const double f = cycles - std::floor(cycles);
    switch (wave) {
    case Synth::Wave::Sine: return static_cast<float>(std::sin(TwoPi * f));
    case Synth::Wave::Square: return f < 0.5 ? 1.0f : -1.0f;
    case Synth::Wave::Triangle: return static_cast<float>(f < 0.5 ? 4.0 * f - 1.0 : 3.0 - 4.0 * f);
    case Synth::Wave::Saw: return static_cast<float>(2.0 * f - 1.0);
    }
    return 0.0f;
}

Synth::Samples Note(int midi, float seconds, Synth::Wave wave, float amplitude, const Synth::Envelope& envelope) {
    Synth::Samples s = Synth::Tone(Synth::NoteHz(midi), seconds, wave, amplitude);
    Synth::ApplyEnvelope(s, envelope);
    return s;
}

/// A struck, ringing sound: a quick attack and a long exponential fall.
Synth::Samples Bell(float hz, float seconds, float amplitude) {
    Synth::Samples s = Synth::Tone(hz, seconds, Synth::Wave::Sine, amplitude);
    // The overtone at 2.76 times the pitch is no whole multiple of it, which makes the tone sound
    // like struck metal instead of a plain note.
    Synth::MixInto(s, Synth::Tone(hz * 2.76f, seconds, Synth::Wave::Sine, amplitude * 0.3f), 0.0f);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / Synth::SampleRate;
        // A ramp over the first 2 ms avoids a click at the start. The fall is scaled to the
        // duration, so whatever the length, the level ends near exp(-5), about 0.7 percent.
        s[i] *= std::min(1.0f, t / 0.002f) * std::exp(-t * 5.0f / seconds);
    }
    return s;
}

/// A short metallic ping of a coin.
Synth::Samples Ping(float hz, float seconds, float amplitude) {
    Synth::Samples s = Bell(hz, seconds, amplitude);
    // The second, higher bell is quieter and lasts 0.6 of the time, so the ping starts bright and
    // ends on the lower pitch.
    Synth::MixInto(s, Bell(hz * 1.51f, seconds * 0.6f, amplitude * 0.4f), 0.0f);
    return s;
}

} // namespace

// The first clip of that name, still owned by the set: the pointer is good only as long as the set
// keeps the clip.
AudioClip* ClipSet::Find(std::string_view name) const {
    for (const auto& clip : clips)
        if (clip->name == name) return clip.get();
    return nullptr;
}

std::vector<std::string> ClipSet::names() const {
    std::vector<std::string> out;
    for (const auto& clip : clips) out.push_back(clip->name);
    return out;
}

std::size_t Synth::SampleCount(float seconds) {
    // Zero, negative and NaN durations give no samples. Other lengths round to the nearest sample,
    // so a start and a length rounded separately can miss their rounded sum by one.
    return seconds > 0.0f ? static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * SampleRate)) : 0;
}

// Note 69 is 440 Hz and 12 steps double the pitch: 81 gives 880 and 57 gives 220.
float Synth::NoteHz(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

Synth::Samples Synth::Silence(float seconds) { return Samples(SampleCount(seconds), 0.0f); }

Synth::Samples Synth::Tone(float hz, float seconds, Wave wave, float amplitude) {
    Samples s(SampleCount(seconds));
    // The phase is worked out afresh from the index in double precision, so rounding errors do not
    // build up over a long tone.
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * WaveAt(wave, static_cast<double>(hz) * static_cast<double>(i) / SampleRate);
    return s;
}

Synth::Samples Synth::Sweep(float fromHz, float toHz, float seconds, Wave wave, float amplitude) {
    Samples s(SampleCount(seconds));
    // Frequencies below 1 Hz are raised to 1, which keeps the logarithm below finite.
    const double from = std::max(1.0f, fromHz), to = std::max(1.0f, toHz);
    // The pitch moves by equal ratios, not equal steps in Hz. From 110 to 45 Hz the halfway point
    // is about 70 Hz, not 77.5.
    const double ratio = std::log(to / from);
    double cycles = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Runs from 0 at the first sample to 1 at the last; a single sample takes 0 to avoid
        // dividing by zero.
        const double k = s.size() > 1 ? static_cast<double>(i) / static_cast<double>(s.size() - 1) : 0.0;
        s[i] = amplitude * WaveAt(wave, cycles);
        cycles += from * std::exp(ratio * k) / SampleRate; // integrate the frequency: no clicks
    }
    return s;
}

Synth::Samples Synth::Noise(float seconds, float amplitude, std::uint32_t seed) {
    Samples s(SampleCount(seconds));
    // Zero must be replaced, because shifts and exclusive-ors of zero stay zero and the noise
    // would be a constant.
    std::uint32_t x = seed ? seed : 0x9e3779b9u; // xorshift: its own sequence, the game's generator is untouched
    for (float& v : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Maps the 32-bit range onto -1 to 1: 0 would give -1 and 2147483648 gives 0.
        v = amplitude * (static_cast<float>(x) / 2147483648.0f - 1.0f);
    }
    return s;
}

Synth::Samples Synth::Chord(const std::vector<float>& hz, float seconds, Wave wave, float amplitude) {
    Samples s = Silence(seconds);
    if (hz.empty()) return s;
    // The amplitude is shared among the notes so that their sum cannot exceed it: four notes at
    // 0.5 get 0.125 each.
    for (float f : hz) MixInto(s, Tone(f, seconds, wave, amplitude / static_cast<float>(hz.size())), 0.0f);
    return s;
}

void Synth::ApplyEnvelope(Samples& samples, const Envelope& e) {
    const std::size_t n = samples.size();
    const double attack = std::max(0.0f, e.attackSeconds) * SampleRate;
    const double decay = std::max(0.0f, e.decaySeconds) * SampleRate;
    const double release = std::max(0.0f, e.releaseSeconds) * SampleRate;
    const double releaseStart = static_cast<double>(n) - release;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        double level;
        // With an attack of zero this test is never true, so there is no division by zero; the
        // decay branch is skipped in the same way.
        if (t < attack) level = t / attack;
        else if (t < attack + decay) level = 1.0 - (1.0 - e.sustainLevel) * (t - attack) / decay;
        else level = e.sustainLevel;
        // The release multiplies the level instead of replacing it, so it may overlap the decay.
        // In a 0.12 second note with a decay of 0.08 and a release of 0.08, the fade starts at
        // 0.04 while the decay is still running. A release longer than the sound makes it start
        // below full level.
        if (release > 0.0 && t >= releaseStart) level *= std::max(0.0, (static_cast<double>(n) - t) / release);
        samples[i] *= static_cast<float>(level);
    }
}

void Synth::LowPass(Samples& samples, float cutoffHz) {
    const float rc = 1.0f / (static_cast<float>(TwoPi) * std::max(1.0f, cutoffHz));
    const float dt = 1.0f / SampleRate;
    // Always between 0 and 1, so the filter cannot overshoot. A lower cutoff gives a smaller alpha
    // and a duller sound.
    const float alpha = dt / (rc + dt);
    float y = 0.0f;
    // Each output moves the fraction alpha of the way from the previous output to the new input.
    // It starts from 0, so the first samples are softened too.
    for (float& v : samples) v = y += alpha * (v - y);
}

void Synth::MixInto(Samples& into, const Samples& sound, float atSeconds, float gain) {
    const std::size_t at = SampleCount(atSeconds);
    // The target grows to fit, filled with silence, so an empty buffer can be built up by mixing.
    // It is not shortened, and a negative start counts as 0.
    if (into.size() < at + sound.size()) into.resize(at + sound.size(), 0.0f);
    for (std::size_t i = 0; i < sound.size(); ++i) into[at + i] += sound[i] * gain;
}

void Synth::Normalize(Samples& samples, float peak) {
    float loudest = 0.0f;
    for (float v : samples) loudest = std::max(loudest, std::abs(v));
    // Silence is left as it is, since there is no peak to scale by.
    if (loudest <= 0.0f) return;
    const float k = peak / loudest;
    for (float& v : samples) v *= k;
}

std::unique_ptr<AudioClip> Synth::MakeClip(std::string name, Samples samples) {
    return AudioClip::Create(std::move(name), std::move(samples), 1, SampleRate);
}

ClipSet Synth::BuildGameClips() {
    ClipSet set;
    // Scaling to the peak comes last, so the amplitudes used in a recipe only set the balance
    // between its layers; the clip's loudness is the peak given here.
    auto add = [&](const char* name, Samples s, float peak = 0.8f) {
        Normalize(s, peak);
        set.clips.push_back(MakeClip(name, std::move(s)));
    };
    const Envelope pluck{0.004f, 0.08f, 0.35f, 0.08f};

    { // the scanner's beep: one bright, square-edged tone
        Samples s = Tone(1850.0f, 0.12f, Wave::Square, 0.3f);
        // Filtered before the envelope is applied, so that the fade has the last word and the
        // sound still starts and ends near zero.
        LowPass(s, 6000.0f);
        ApplyEnvelope(s, {0.003f, 0.0f, 1.0f, 0.015f});
        add("ScannerBeep", std::move(s), 0.6f);
    }
    { // the register: the drawer's rattle, then a two-bell ring and a few coins
        Samples s = Noise(0.12f, 0.5f, 7);
        LowPass(s, 1800.0f);
        ApplyEnvelope(s, {0.002f, 0.04f, 0.4f, 0.05f});
        // The rattle lasts 0.12 seconds, and this bell, starting at 0.1, stretches the buffer to
        // 0.9, which leaves room for the layers that follow.
        MixInto(s, Bell(NoteHz(88), 0.8f, 0.5f), 0.1f);  // E7
        MixInto(s, Bell(NoteHz(95), 0.7f, 0.4f), 0.16f); // B7
        MixInto(s, Ping(3100.0f, 0.25f, 0.2f), 0.35f);
        MixInto(s, Ping(3600.0f, 0.2f, 0.15f), 0.45f);
        add("CashRegister", std::move(s));
    }
    { // coins falling into the till
        Samples s = Silence(0.55f);
        const float hz[] = {3300.0f, 4100.0f, 3700.0f, 4500.0f, 3900.0f};
        const float at[] = {0.0f, 0.06f, 0.13f, 0.22f, 0.3f};
        // Each coin is quieter than the one before, from 0.3 down to 0.14. The last starts at 0.3
        // and ends at 0.52, inside the 0.55 prepared.
        for (int i = 0; i < 5; ++i) MixInto(s, Ping(hz[i], 0.22f, 0.3f - 0.04f * static_cast<float>(i)), at[i]);
        add("Coins", std::move(s), 0.7f);
    }
    { // the card terminal's approval: two short high beeps
        Samples beep = Tone(2400.0f, 0.08f, Wave::Sine, 0.4f);
        ApplyEnvelope(beep, {0.003f, 0.0f, 1.0f, 0.02f});
        Samples s;
        MixInto(s, beep, 0.0f);
        // The first beep ends at 0.08, which leaves a gap of 0.05 seconds before this one.
        MixInto(s, beep, 0.13f);
        add("CardPayment", std::move(s), 0.6f);
    }
    { // a box hitting the floor: a dull knock of filtered noise over a falling low tone
        Samples s = Noise(0.3f, 0.8f, 11);
        LowPass(s, 350.0f);
        ApplyEnvelope(s, {0.002f, 0.08f, 0.2f, 0.15f});
        Samples body = Sweep(110.0f, 45.0f, 0.3f, Wave::Sine, 0.6f);
        ApplyEnvelope(body, {0.002f, 0.1f, 0.3f, 0.15f});
        MixInto(s, body, 0.0f);
        add("BoxDrop", std::move(s), 0.9f);
    }
    { // cardboard flaps: two soft rustles
        Samples s;
        for (int i = 0; i < 2; ++i) {
            // A different seed for each pass keeps the second rustle from being an exact copy. It
            // starts at 0.12, just before the first ends at 0.14.
            Samples rustle = Noise(0.14f, 0.5f, 21u + static_cast<std::uint32_t>(i));
            LowPass(rustle, 2500.0f);
            ApplyEnvelope(rustle, {0.02f, 0.04f, 0.5f, 0.07f});
            MixInto(s, rustle, 0.12f * static_cast<float>(i));
        }
        add("BoxOpen", std::move(s), 0.6f);
    }
    { // lifting something: a quick rising swish
        Samples s = Sweep(280.0f, 640.0f, 0.14f, Wave::Triangle, 0.4f);
        ApplyEnvelope(s, {0.01f, 0.03f, 0.6f, 0.06f});
        Samples air = Noise(0.14f, 0.1f, 31);
        LowPass(air, 3000.0f);
        ApplyEnvelope(air, {0.03f, 0.03f, 0.5f, 0.06f});
        MixInto(s, air, 0.0f);
        add("PickUp", std::move(s), 0.6f);
    }
    { // an item set down: a soft wooden tock
        Samples s = Sweep(900.0f, 480.0f, 0.07f, Wave::Sine, 0.5f);
        ApplyEnvelope(s, {0.001f, 0.02f, 0.3f, 0.04f});
        add("Placing", std::move(s), 0.6f);
    }
    { // the shop door: ding-dong
        Samples s = Bell(NoteHz(76), 1.0f, 0.5f); // E5
        // Struck while the first bell is still ringing, and the last to fade: the clip ends at
        // 1.65 seconds.
        MixInto(s, Bell(NoteHz(72), 1.2f, 0.5f), 0.45f); // C5
        add("DoorChime", std::move(s), 0.7f);
    }
    { // a delivery timer starting: three quick rising notes
        Samples s;
        const int notes[] = {79, 84, 88}; // G5 C6 E6
        // Notes start 0.09 seconds apart but last 0.12, so each overlaps the next slightly.
        for (int i = 0; i < 3; ++i)
            MixInto(s, Note(notes[i], 0.12f, Wave::Triangle, 0.4f, pluck), 0.09f * static_cast<float>(i));
        add("Notification", std::move(s), 0.6f);
    }
    { // a button: a very short tick
        Samples s = Noise(0.012f, 0.3f, 41);
        MixInto(s, Tone(2000.0f, 0.02f, Wave::Sine, 0.4f), 0.0f);
        ApplyEnvelope(s, {0.0005f, 0.005f, 0.4f, 0.012f});
        add("ButtonClick", std::move(s), 0.5f);
    }
    { // a new store level: a bright arpeggio up to a held major chord
        Samples s;
        const int notes[] = {72, 76, 79, 84}; // C5 E5 G5 C6
        for (int i = 0; i < 4; ++i)
            MixInto(s, Note(notes[i], 0.18f, Wave::Square, 0.18f, pluck), 0.1f * static_cast<float>(i));
        Samples chord = Chord({NoteHz(72), NoteHz(76), NoteHz(79), NoteHz(84)}, 0.8f, Wave::Triangle, 0.5f);
        ApplyEnvelope(chord, {0.01f, 0.2f, 0.6f, 0.4f});
        // Enters while the last arpeggio note, which runs from 0.3 to 0.48, is still sounding, so
        // there is no gap before the chord.
        MixInto(s, chord, 0.4f);
        add("LevelUp", std::move(s));
    }
    { // the shop's music: four bars at 100 beats a minute, C - Am - F - G, every
      // note released before the bar line so that the loop joins without a click
        constexpr float beat = 0.6f;
        // A bar is 2.4 seconds, so the whole loop lasts 9.6.
        constexpr float bar = 4.0f * beat;
        Samples s = Silence(4.0f * bar);
        const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
        const int bass[4] = {36, 33, 29, 31};
        const int melody[4][8] = { // eighth notes, 0 is a rest
            {76, 0, 79, 81, 79, 0, 76, 74},
            {72, 0, 76, 0, 74, 72, 69, 0},
            {69, 72, 77, 0, 76, 74, 72, 0},
            {71, 0, 74, 79, 77, 74, 71, 0},
        };
        for (int b = 0; b < 4; ++b) {
            const float start = bar * static_cast<float>(b);
            Samples pad = Chord({NoteHz(chords[b][0]), NoteHz(chords[b][1]), NoteHz(chords[b][2])}, bar,
                                Wave::Triangle, 0.3f);
            // The pad fills its bar exactly, and its release brings it to near zero at the bar
            // line, where the next chord fades in.
            ApplyEnvelope(pad, {0.25f, 0.3f, 0.8f, 0.35f});
            MixInto(s, pad, start);
            // Bass notes fall on the first and third beats. Each lasts 1.08 of the 1.2 seconds
            // between them, so the second ends at 2.28, before the bar does.
            for (int k = 0; k < 4; k += 2)
                MixInto(s, Note(bass[b], beat * 1.8f, Wave::Sine, 0.45f, {0.005f, 0.2f, 0.5f, 0.2f}),
                        start + beat * static_cast<float>(k));
            for (int e = 0; e < 8; ++e)
                if (melody[b][e])
                    MixInto(s, Note(melody[b][e], beat * 0.45f, Wave::Sine, 0.22f, pluck),
                            start + beat * 0.5f * static_cast<float>(e));
            for (int e = 1; e < 8; e += 2) { // a soft shaker on the off-beats
                // The seed depends on both bar and position, from 101 to 131, so no two ticks
                // share the same noise.
                Samples tick = Noise(0.04f, 0.05f, 100u + static_cast<std::uint32_t>(b * 8 + e));
                ApplyEnvelope(tick, {0.001f, 0.01f, 0.3f, 0.025f});
                MixInto(s, tick, start + beat * 0.5f * static_cast<float>(e));
            }
        }
        // Rounding of starts and lengths can leave the buffer a sample long, which would shift the
        // beat on each repeat.
        s.resize(SampleCount(4.0f * bar)); // exactly four bars
        add("BackgroundTune", std::move(s), 0.5f);
    }
    return set;
}

} // namespace engine
