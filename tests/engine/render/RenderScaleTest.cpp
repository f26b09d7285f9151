/*
 * Checks how the render scale follows measured frame times, the player's choice and a saved
 * preference. Durations are handed in as plain numbers, so the results do not depend on how fast
 * the machine runs. A decision needs the settling frames and then a full window, which Decide
 * feeds in one go. The preferences live in memory and are plugged in for one test at a time.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/RenderScale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using engine::RenderScale;

class RenderScaleTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    engine::Engine engine;
    // Members are built in this order, so the engine already exists when the scale is fetched.
    RenderScale& scale = RenderScale::Get();

    RenderScaleTest() { engine::Prefs::Use(store.get()); }
    // Prefs was given a bare pointer; this body runs before the members are destroyed, so it lets
    // go of the store while that still exists.
    ~RenderScaleTest() override { engine::Prefs::Use(nullptr); }

    void Frames(int count, double seconds) {
        for (int i = 0; i < count; ++i) scale.AddFrameTime(seconds);
    }
    /// Frames enough for one decision: the settling frames, then a full window.
    void Decide(double seconds) { Frames(RenderScale::SettleFrames + RenderScale::WindowFrames, seconds); }
};

TEST_F(RenderScaleTest, SlowFramesStepTheAutomaticScaleDownToItsFloorAndNeverBackUp) {
    EXPECT_TRUE(scale.automatic());
    EXPECT_EQ(scale.current(), 1.0f);
    Decide(0.020);
    EXPECT_EQ(scale.current(), 1.0f) << "within the budget";
    Decide(0.050);
    EXPECT_EQ(scale.current(), 0.75f);
    Decide(0.045);
    EXPECT_EQ(scale.current(), 0.5f);
    Decide(0.200);
    EXPECT_EQ(scale.current(), RenderScale::Min);
    Decide(0.005);
    EXPECT_EQ(scale.current(), RenderScale::Min) << "no flapping back up within a run";
}

TEST_F(RenderScaleTest, TheMedianDecidesSoHitchesAndLoadsDoNotLowerTheScale) {
    // The settling frames take a whole load's worth; then a few hitches among quick frames.
    Frames(RenderScale::SettleFrames, 2.0);
    // One frame in four takes 0.5 s: the mean is about 0.137 s, well above the 0.050 s that lowers
    // the scale elsewhere, but the median stays at 0.016 s.
    for (int i = 0; i < RenderScale::WindowFrames; ++i) scale.AddFrameTime(i % 4 == 0 ? 0.5 : 0.016);
    EXPECT_EQ(scale.current(), 1.0f);
    // Bad durations are ignored, not counted.
    Frames(RenderScale::WindowFrames, std::numeric_limits<double>::quiet_NaN());
    Frames(RenderScale::WindowFrames, -1.0);
    EXPECT_EQ(scale.current(), 1.0f);
}

TEST_F(RenderScaleTest, ThePlayersChoiceIsSavedClampedAndNotOverriddenBySlowFrames) {
    struct Case {
        float chosen, kept;
    };
    // Infinity counts as too large and is clamped, unlike NaN below.
    for (const Case c : {Case{0.8f, 0.8f}, Case{0.1f, RenderScale::Min}, Case{3.0f, RenderScale::Max},
                         Case{std::numeric_limits<float>::infinity(), RenderScale::Max}}) {
        scale.Choose(c.chosen);
        EXPECT_FALSE(scale.automatic());
        EXPECT_EQ(scale.current(), c.kept) << "chose " << c.chosen;
        EXPECT_EQ(engine::Prefs::GetFloat(RenderScale::Key), c.kept);
    }
    scale.Choose(0.6f);
    Decide(0.5);
    EXPECT_EQ(scale.current(), 0.6f);
    // NaN is refused: the choice stays.
    scale.Choose(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(scale.current(), 0.6f);
    EXPECT_TRUE(log.ContainsFragment("Render scale NaN ignored", engine::LogLevel::Warning));
}

TEST_F(RenderScaleTest, ASavedScaleOutOfRangeFallsBackToTheAutomaticOne) {
    // Written straight to the preferences, past the clamping in Choose, so current() itself has to
    // reject the value.
    engine::Prefs::SetFloat(RenderScale::Key, 7.0f); // an edited save
    EXPECT_EQ(scale.current(), 1.0f);
    engine::Prefs::SetFloat(RenderScale::Key, std::nanf(""));
    EXPECT_EQ(scale.current(), 1.0f);
}

} // namespace
