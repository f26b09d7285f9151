/*
 * Tests the synthesiser by measuring the sample buffers it returns: zero crossings stand in for
 * pitch, the largest absolute value for level, and buffer size for duration at 44100 samples a
 * second. Tones, the envelope, noise and mixing are checked on their own first. The complete set
 * of game clips is then checked for names, format and level, and built twice to show that the
 * result repeats.
 */
#include "engine/audio/Synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

float Peak(const Synth::Samples& s) {
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

// Counts sign changes between neighbouring samples, with zero taken as non-negative. A wave
// changes sign twice per cycle, so 441 Hz for one second gives about 882.
int ZeroCrossings(const Synth::Samples& s) {
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    return n;
}

TEST(Synth, TonesHaveTheirPitchLengthAndLevel) {
    const Synth::Samples a = Synth::Tone(441.0f, 1.0f, Synth::Wave::Sine, 0.5f);
    EXPECT_EQ(a.size(), 44100u);
    EXPECT_NEAR(ZeroCrossings(a), 882, 2);
    EXPECT_NEAR(Peak(a), 0.5f, 1e-3f);
    for (Synth::Wave w : {Synth::Wave::Square, Synth::Wave::Triangle, Synth::Wave::Saw})
        EXPECT_NEAR(ZeroCrossings(Synth::Tone(441.0f, 1.0f, w)), 882, 3) << static_cast<int>(w);
    EXPECT_NEAR(Synth::NoteHz(69), 440.0f, 1e-3f);
    // Twelve notes up is one octave, so the frequency of note 69 doubles.
    EXPECT_NEAR(Synth::NoteHz(81), 880.0f, 1e-2f);
    EXPECT_TRUE(Synth::Tone(440.0f, -1.0f).empty());
}

TEST(Synth, EnvelopeStartsAndEndsSilent) {
    Synth::Samples s = Synth::Tone(300.0f, 0.5f, Synth::Wave::Square, 1.0f);
    Synth::ApplyEnvelope(s, {0.05f, 0.05f, 0.5f, 0.1f});
    EXPECT_LT(std::abs(s.front()), 1e-3f);
    EXPECT_LT(std::abs(s.back()), 1e-3f);
    // At 0.3 s both 0.05 s ramps are over and the final 0.1 s has not begun. A full-scale square
    // wave has magnitude 1, so the sample shows the envelope's gain directly.
    EXPECT_NEAR(std::abs(s[Synth::SampleCount(0.3f)]), 0.5f, 1e-3f); // sustaining
}

TEST(Synth, NoiseIsRepeatableAndDependsOnItsSeed) {
    EXPECT_EQ(Synth::Noise(0.1f, 0.5f, 3), Synth::Noise(0.1f, 0.5f, 3));
    EXPECT_NE(Synth::Noise(0.1f, 0.5f, 3), Synth::Noise(0.1f, 0.5f, 4));
    EXPECT_LE(Peak(Synth::Noise(0.1f, 0.5f, 3)), 0.5f);
}

TEST(Synth, MixIntoGrowsTheBufferAtTheOffset) {
    Synth::Samples into = Synth::Silence(0.1f);
    // The buffer ends at 0.1 s and the new samples start at 0.2 s, so it must grow across a gap
    // that stays silent.
    Synth::MixInto(into, Synth::Samples(10, 1.0f), 0.2f, 0.5f);
    EXPECT_EQ(into.size(), Synth::SampleCount(0.2f) + 10);
    EXPECT_EQ(into[Synth::SampleCount(0.2f)], 0.5f);
    EXPECT_EQ(into[Synth::SampleCount(0.2f) - 1], 0.0f);
}

TEST(Synth, TheGameClipSetIsCompleteSaneAndTheSameEveryTime) {
    const ClipSet clips = Synth::BuildGameClips();
    const std::vector<std::string> expected = {"ScannerBeep", "CashRegister", "Coins", "CardPayment", "BoxDrop",
                                               "BoxOpen", "PickUp", "Placing", "DoorChime", "Notification",
                                               "ButtonClick", "LevelUp", "BackgroundTune"};
    EXPECT_EQ(clips.names(), expected);
    for (const auto& clip : clips.clips) {
        SCOPED_TRACE(clip->name);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_GT(clip->length(), 0.005f);
        EXPECT_LT(clip->length(), clip->name == "BackgroundTune" ? 20.0f : 2.0f);
        const float peak = Peak(clip->samples());
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(peak, 1.0f);
        // Peak cannot reveal a NaN, because std::max keeps the old value when the comparison is
        // false.
        EXPECT_TRUE(std::all_of(clip->samples().begin(), clip->samples().end(), [](float v) { return std::isfinite(v); }));
    }
    EXPECT_EQ(clips.Find("Nope"), nullptr);

    const AudioClip* tune = clips.Find("BackgroundTune");
    ASSERT_NE(tune, nullptr);
    // Sixteen beats of 0.6 s each make 9.6 s.
    EXPECT_NEAR(tune->length(), 9.6f, 1e-4f); // four bars at 100 beats a minute
    // The loop joins quietly: both ends are near silence.
    EXPECT_LT(std::abs(tune->samples().front()), 0.02f);
    EXPECT_LT(std::abs(tune->samples().back()), 0.02f);

    const ClipSet again = Synth::BuildGameClips();
    for (std::size_t i = 0; i < clips.clips.size(); ++i)
        EXPECT_EQ(clips.clips[i]->samples(), again.clips[i]->samples()) << clips.clips[i]->name;
}

} // namespace
