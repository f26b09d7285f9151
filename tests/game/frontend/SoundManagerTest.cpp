/*
 * Checks the sound table and the manager that plays from it. Music runs on the manager's BG
 * source, while an effect gets a temporary child object of the manager unless the caller names a
 * target. Levels are kept in Prefs: the music level acts on the playing source at once, and the
 * effect level is applied when an effect starts. Tests call Make, may replace the table, and step
 * one frame to start the manager before playing anything.
 */
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Synth.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include <memory>
#include <set>

using namespace engine;
using game::SoundManager;
using game::SoundName;

namespace {

class Sound : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    SoundManager* manager = nullptr;
    AudioSource* bg = nullptr;

    // The hold lasts until the function returns, so the music source and the sound table are both
    // set before it is released.
    void Make() {
        DeferLifecycle hold;
        manager = GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        bg = manager->gameObject()->AddComponent<AudioSource>();
        manager->BG = bg;
        manager->UseGeneratedSounds();
    }

    // Effect objects are the manager's children in the order they were played, so child 0 is the
    // oldest one still there.
    AudioSource* EffectAt(int child) const {
        return manager->transform()->GetChild(child)->gameObject()->GetComponent<AudioSource>();
    }
};

// Collecting the names in a set drops duplicates, so a size of 15 means fifteen different sounds,
// with None not among them.
TEST(SoundTable, EverySoundHasAGeneratedClipAndOnlyTheMusicLoops) {
    const ClipSet clips = Synth::BuildGameClips();
    const auto table = game::SoundData::FromGameClips(clips);
    std::set<SoundName> named;
    for (const auto& entry : table->sounds) {
        EXPECT_NE(entry.clip.get(), nullptr) << entry.name;
        EXPECT_EQ(entry.loop, entry.soundName == SoundName::Background) << entry.name;
        EXPECT_EQ(entry.name, game::SoundNameText(entry.soundName));
        named.insert(entry.soundName);
    }
    EXPECT_EQ(named.size(), 15u);
    EXPECT_FALSE(named.contains(SoundName::None));
}

TEST_F(Sound, MusicStartsAtTheSavedLevelAndFollowsItAtOnce) {
    Make();
    engine.Frame();
    ASSERT_TRUE(bg->isPlaying());
    EXPECT_TRUE(bg->loop);
    EXPECT_FLOAT_EQ(bg->volume(), 1.0f);
    // The starting music level is written to the log as a bare number, here the default of 1.
    EXPECT_TRUE(log.Contains("1"));

    manager->SetMusicLevel(0.3f);
    EXPECT_FLOAT_EQ(bg->volume(), 0.3f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicLevel", 1.0f), 0.3f);
}

TEST_F(Sound, SavedMusicLevelIsLoggedAndUsed) {
    Prefs::SetFloat("MusicLevel", 0.3f);
    Make();
    engine.Frame();
    EXPECT_FLOAT_EQ(bg->volume(), 0.3f);
    EXPECT_TRUE(log.Contains("0.3"));
}

// With a clip of length L, the plays start at 0 and 0.1 and should end at L and L + 0.1. The
// checks fall at L - 0.05, where both live, at L + 0.05, where just the second does, and at L +
// 0.15, where neither does.
TEST_F(Sound, EffectsOverlapOnTemporaryObjectsRemovedAfterTheirClip) {
    Make();
    // A clip of about a second, so two plays 0.1 s apart overlap.
    const ClipSet clips = Synth::BuildGameClips();
    game::SoundData table;
    table.sounds.push_back({"Placing", SoundName::Placing, clips.Find("DoorChime"), false});
    manager->data = &table;
    engine.Frame();
    manager->PlaySound(SoundName::Placing);
    engine.RunFor(0.1);
    manager->PlaySound(SoundName::Placing);
    ASSERT_EQ(manager->transform()->childCount(), 2);
    AudioSource* first = EffectAt(0);
    AudioSource* second = EffectAt(1);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    const float length = first->clip->length();
    // The next run lasts length - 0.15 seconds, so the clip must be clearly longer than that for
    // the timing to mean anything.
    ASSERT_GT(length, 0.3f);

    // A Ref turns false once its object is destroyed. The raw pointers cannot show that and must
    // not be used after the first clip ends.
    Ref<AudioSource> firstRef(first), secondRef(second);
    engine.RunFor(length - 0.1 - 0.05);
    EXPECT_TRUE(firstRef && secondRef) << "both still sound just before the first clip ends";
    EXPECT_TRUE(first->isPlaying());
    engine.RunFor(0.1);
    EXPECT_FALSE(firstRef);
    EXPECT_TRUE(secondRef);
    engine.RunFor(0.1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(manager->transform()->childCount(), 0);
}

// An effect takes its volume when it starts. One already playing keeps 1.0 after the level drops
// to 0.3, and the next starts at 0.3.
TEST_F(Sound, SoundLevelAppliesToEffectsStartedAfterwards) {
    Make();
    engine.Frame();
    manager->PlaySound(SoundName::ThrowBox);
    AudioSource* before = EffectAt(0);
    EXPECT_FLOAT_EQ(before->volume(), 1.0f);
    manager->SetSoundLevel(0.3f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundLevel", 1.0f), 0.3f);
    manager->PlaySound(SoundName::ThrowBox);
    EXPECT_FLOAT_EQ(before->volume(), 1.0f);
    EXPECT_FLOAT_EQ(EffectAt(1)->volume(), 0.3f);
}

TEST_F(Sound, ASavedLevelThatIsNotAVolumePlaysAtFullVolume) {
    Make();
    engine.Frame();
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f, 3.0f};
    // The bad value is written straight to Prefs, as a damaged save would hold it. No frame runs
    // between plays, so no effect is removed and child i is the one from play i.
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        Prefs::SetFloat("SoundLevel", bad[i]);
        manager->PlaySound(SoundName::ThrowBox);
        EXPECT_FLOAT_EQ(EffectAt(static_cast<int>(i))->volume(), 1.0f) << bad[i];
    }
}

TEST_F(Sound, AGivenTargetKeepsItsSourceAndALoopingEffectStays) {
    Make();
    engine.Frame();
    GameObject* target = GameObject::Create("Target");
    manager->PlaySound(SoundName::OpenBox, target);
    manager->PlaySound(SoundName::OpenBox, target);
    EXPECT_EQ(target->GetComponents<AudioSource>().size(), 1u) << "the second call reuses the source";
    EXPECT_TRUE(target->GetComponent<AudioSource>()->isPlaying());
    // With a target the source sits on that object, so the manager gains no child.
    EXPECT_EQ(manager->transform()->childCount(), 0);

    manager->PlaySound(SoundName::Background); // the looping entry, as an effect
    // Long enough for a one-shot effect to have ended and been removed. A looping entry has no
    // end, so its object must still be there.
    engine.RunFor(30.0);
    ASSERT_EQ(manager->transform()->childCount(), 1);
    EXPECT_TRUE(EffectAt(0)->isPlaying());
    Ref<GameObject> kept(target);
    EXPECT_TRUE(kept);
}

// Both entries share one name but have different clips, so the clip on the effect tells which
// entry was used.
TEST_F(Sound, TheLastMatchingEntryWinsAndAnUnknownNameLeavesNothingBehind) {
    Make();
    auto table = std::make_unique<game::SoundData>();
    const ClipSet clips = Synth::BuildGameClips();
    table->sounds.push_back({"TapSound", SoundName::TapSound, clips.Find("ButtonClick"), false});
    table->sounds.push_back({"TapSound", SoundName::TapSound, clips.Find("Coins"), false});
    manager->data = table.get();
    engine.Frame();
    manager->PlaySound(SoundName::TapSound);
    EXPECT_EQ(EffectAt(0)->clip.get(), clips.Find("Coins"));

    manager->PlaySound(SoundName::CheckIn);
    // Gives an object marked for destruction time to go. The one child left is the TapSound effect
    // from before.
    engine.Frame();
    EXPECT_EQ(manager->transform()->childCount(), 1) << "no entry, no stray object";
    EXPECT_TRUE(log.ContainsFragment("CheckIn", LogLevel::Warning));
}

} // namespace
