// The sound card path, on SDL's driver-less "dummy" output, and a device that
// cannot be opened. Each case runs in its own process, so setting the driver
// through the environment stays local to it.
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Synth.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

TEST(AudioDevice, AFailedOpenWarnsOnceAndPlaybackStillKeepsTime) {
    // Set before the device is opened, because SDL reads the driver name when it starts audio. The
    // last argument replaces a value already in the environment.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Engine engine;
    LogCapture log;
    AudioMixer& mixer = engine.GetService<AudioMixer>();
    EXPECT_FALSE(mixer.OpenDevice());
    EXPECT_FALSE(mixer.OpenDevice());
    // Two failed attempts, but one line: the second stays quiet.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.lines()[0].text.starts_with("Sound is off: the audio device could not be opened ("));

    auto clip = Synth::MakeClip("beep", Synth::Tone(1000.0f, 0.25f));
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = clip.get();
    source->Play();
    // -1 means that no SDL_mixer channel is in use.
    EXPECT_EQ(source->channel(), -1);
    // The tone lasts 0.25 s, so it is still playing at 0.2 s and over at 0.3 s.
    engine.RunFor(0.2);
    EXPECT_TRUE(source->isPlaying());
    engine.RunFor(0.1);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioDevice, SourcesGetChannelsOnAnOpenDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    LogCapture log;
    AudioMixer& mixer = engine.GetService<AudioMixer>();
    ASSERT_TRUE(mixer.OpenDevice()) << (log.lines().empty() ? "" : log.lines()[0].text);
    ASSERT_TRUE(mixer.deviceOpen());

    // The set must outlive the playback below, as the sources get their clips from it.
    ClipSet clips = Synth::BuildGameClips();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 40; ++i) { // more than the first channel allocation
        auto* s = GameObject::Create("Effect")->AddComponent<AudioSource>();
        s->clip = clips.Find("Coins");
        s->Play();
        sources.push_back(s);
    }
    for (AudioSource* s : sources) {
        ASSERT_GE(s->channel(), 0);
        // Asks SDL_mixer itself, so a source that merely believes it is playing would fail.
        EXPECT_EQ(Mix_Playing(s->channel()), 1);
    }
    sources[0]->SetVolume(0.5f);
    // A volume of -1 only reads the channel's setting and changes nothing.
    EXPECT_EQ(Mix_Volume(sources[0]->channel(), -1), MIX_MAX_VOLUME / 2);

    auto* music = GameObject::Create("Music")->AddComponent<AudioSource>();
    music->clip = clips.Find("BackgroundTune");
    music->loop = true;
    music->Play();
    // Kept now because Stop sets channel() back to -1, and the last check still needs the number.
    const int channel = music->channel();
    engine.RunFor(1.0);
    EXPECT_FALSE(sources[0]->isPlaying()); // the coins are over
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_EQ(music->channel(), -1);
    EXPECT_EQ(Mix_Playing(channel), 0);
    // Covers the whole test: neither the opening nor the 41 sources logged anything.
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
