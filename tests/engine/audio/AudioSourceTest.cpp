/*
 * Checks how clips are built from samples and how sources play them on an engine without a sound
 * card. There the mixer moves playback on with game time, so RunFor stands in for waiting and the
 * end of a clip can be placed between two checks. The fixture offers one speaker, one source and a
 * clip of half a second. A typical test sets the clip, calls Play, runs the engine and then reads
 * the source's state or the mixer's count of playing sources.
 */
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace engine;

namespace {

// Frames are rounded to the nearest whole number, as a product such as 0.1f times the rate may
// fall just short of it. One frame holds a sample for each channel, hence the second factor.
std::unique_ptr<AudioClip> SilentClip(float seconds, int channels = 1) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * AudioClip::DefaultFrequency));
    return AudioClip::Create("Test", std::vector<float>(frames * static_cast<std::size_t>(channels), 0.0f), channels);
}

// --- Clips ---------------------------------------------------------------------------------

TEST(AudioClip, LengthComesFromFramesAndRate) {
    struct Case {
        std::size_t samples;
        int channels;
        int frequency;
        float seconds;
    };
    // Length is samples / channels / frequency: 44100 / 2 / 44100 = 0.5 s. A clip with no samples
    // is valid and lasts 0 s.
    const Case cases[] = {
        {44100, 1, 44100, 1.0f}, {44100, 2, 44100, 0.5f}, {22050, 1, 22050, 1.0f}, {0, 1, 44100, 0.0f},
        {441, 1, 44100, 0.01f},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::Create("c", std::vector<float>(c.samples), c.channels, c.frequency);
        ASSERT_TRUE(clip);
        EXPECT_FLOAT_EQ(clip->length(), c.seconds) << c.samples << " samples, " << c.channels << " channels";
    }
}

TEST(AudioClip, Int16SamplesBecomeFloats) {
    // Values are divided by 32768, so -32768 becomes exactly -1 while 32767 stays just under 1.
    // Four samples on two channels are two frames.
    auto clip = AudioClip::CreateInt16("pcm", {0, 16384, -32768, 32767}, 2);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), 2u);
    EXPECT_EQ(clip->samples(), (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f}));
}

TEST(AudioClip, BadShapesAreRefusedWithAnError) {
    LogCapture log;
    // Six samples divide evenly by three, so it is the channel count itself that is refused.
    EXPECT_FALSE(AudioClip::Create("three", std::vector<float>(6), 3));
    EXPECT_FALSE(AudioClip::Create("odd", std::vector<float>(5), 2));
    // A rate of 0 would leave the length without a meaning, as it is the divisor.
    EXPECT_FALSE(AudioClip::Create("rate", std::vector<float>(5), 1, 0));
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.ContainsFragment("'odd' has 5 samples", LogLevel::Error));
}

// --- Sources on the silent device --------------------------------------------------------------

class AudioFixture : public ::testing::Test {
protected:
    Engine engine; // headless: the mixer keeps time without a sound card
    LogCapture log;
    // The fixture owns the clip; a source is only handed the pointer.
    std::unique_ptr<AudioClip> halfSecond = SilentClip(0.5f);
    GameObject* speaker = GameObject::Create("Speaker");
    AudioSource* source = speaker->AddComponent<AudioSource>();

    AudioMixer& mixer() { return engine.GetService<AudioMixer>(); }
};

TEST_F(AudioFixture, AClipThatDoesNotLoopStopsAtItsEnd) {
    source->clip = halfSecond.get();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    engine.RunFor(0.45);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.45f, 0.02f);
    engine.RunFor(0.1);
    EXPECT_FALSE(source->isPlaying());
    // Once the clip has ended the time reads 0, not the clip's length.
    EXPECT_EQ(source->time(), 0.0f);
    EXPECT_EQ(mixer().playingCount(), 0);
    EXPECT_FALSE(mixer().deviceOpen());
}

TEST_F(AudioFixture, ALoopingClipPlaysOnAndStopsAfterLoopIsCleared) {
    source->clip = halfSecond.get();
    source->loop = true;
    source->Play();
    // Two whole passes take 1.0 s, which leaves 0.25 s of the third.
    engine.RunFor(1.25);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.25f, 0.02f); // in its third pass
    // The flag matters only at the end of a pass: 0.25 + 0.2 = 0.45 s is still inside it, and the
    // next 0.1 s crosses 0.5.
    source->loop = false;
    engine.RunFor(0.2);
    EXPECT_TRUE(source->isPlaying()); // the pass under way finishes
    engine.RunFor(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, PlayAgainRestartsFromTheBeginning) {
    source->clip = halfSecond.get();
    source->Play();
    engine.RunFor(0.3);
    source->Play();
    EXPECT_EQ(source->time(), 0.0f);
    // 0.3 + 0.4 s would be past the end, so still playing proves the restart.
    engine.RunFor(0.4);
    EXPECT_TRUE(source->isPlaying());
    // The restart replaces the running playback and does not add a second one.
    EXPECT_EQ(mixer().playingCount(), 1);
}

TEST_F(AudioFixture, VolumeIsClampedToZeroToOne) {
    struct Case {
        float in, out;
    };
    // NaN is false in every ordered comparison, so a plain clamp would let it through; it has to
    // come out as silence.
    const Case cases[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        source->SetVolume(c.in);
        EXPECT_EQ(source->volume(), c.out) << c.in;
    }
}

TEST_F(AudioFixture, PauseHoldsTimeAndTimeScaleZeroHoldsItToo) {
    source->clip = halfSecond.get();
    source->Play();
    engine.RunFor(0.2);
    source->Pause();
    // A paused source does not count as playing, yet it keeps its place.
    EXPECT_FALSE(source->isPlaying());
    const float held = source->time();
    engine.RunFor(1.0);
    EXPECT_EQ(source->time(), held);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());

    Time::SetTimeScale(0.0f); // the silent device keeps game time
    engine.RunFor(1.0);
    EXPECT_EQ(source->time(), held);
    // Needed for the run below, since at scale 0 the clip would never reach its end.
    Time::SetTimeScale(1.0f);
    // 0.2 + 0.35 = 0.55 s of play, past the end at 0.5.
    engine.RunFor(0.35);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioFixture, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    GameObject* music = GameObject::Create("Music");
    // Inactive while it is put together, so that the clip and the flag are in place when
    // activation starts the sources.
    music->SetActive(false);
    auto* onAwake = music->AddComponent<AudioSource>();
    onAwake->clip = halfSecond.get();
    auto* manual = music->AddComponent<AudioSource>();
    manual->clip = halfSecond.get();
    // The other source leaves this flag alone and does start, so it is on by default.
    manual->playOnAwake = false;
    music->SetActive(true);
    EXPECT_TRUE(onAwake->isPlaying());
    EXPECT_FALSE(manual->isPlaying());
    engine.RunFor(0.1);
    music->SetActive(false);
    EXPECT_FALSE(onAwake->isPlaying());
    // Disabling stops the source and does not pause it: the place in the clip is lost.
    EXPECT_EQ(onAwake->time(), 0.0f);
}

TEST_F(AudioFixture, ManySourcesPlayAtOnceAndEachEndsOnItsOwnTime) {
    std::vector<std::unique_ptr<AudioClip>> clips;
    std::vector<AudioSource*> sources;
    for (int i = 1; i <= 20; ++i) {
        // The vector may move its pointers as it grows, but the clips themselves stay put, so the
        // addresses given to the sources remain valid.
        clips.push_back(SilentClip(0.1f * static_cast<float>(i)));
        auto* s = GameObject::Create("Effect")->AddComponent<AudioSource>();
        s->clip = clips.back().get();
        s->Play();
        sources.push_back(s);
    }
    EXPECT_EQ(mixer().playingCount(), 20);
    // Halfway between the ends of the tenth clip (1.0 s) and the eleventh (1.1 s), so rounding to
    // frames cannot change the count.
    engine.RunFor(1.05);
    EXPECT_EQ(mixer().playingCount(), 10);
    EXPECT_FALSE(sources[9]->isPlaying()); // 1.0 s
    EXPECT_TRUE(sources[10]->isPlaying()); // 1.1 s
}

TEST_F(AudioFixture, LosingOrChangingTheClipOrTheSourceStopsPlayback) {
    auto other = SilentClip(2.0f);
    source->clip = other.get();
    source->Play();
    engine.Frame();
    other.reset(); // the clip's owner lets it go mid-play
    engine.Frame();
    EXPECT_FALSE(source->isPlaying());

    source->clip = halfSecond.get();
    source->Play();
    auto swapped = SilentClip(3.0f);
    // Another clip does not take over the running playback; it needs a Play of its own.
    source->clip = swapped.get();
    engine.Frame();
    EXPECT_FALSE(source->isPlaying());

    // This plays the 3 s clip, so only the destroyed speaker can bring the count to 0 after one
    // frame.
    source->Play();
    Destroy(speaker);
    engine.Frame();
    EXPECT_EQ(mixer().playingCount(), 0);
}

TEST_F(AudioFixture, PlayWithoutAClipWarns) {
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on 'Speaker' has no clip to play"));
}

} // namespace
