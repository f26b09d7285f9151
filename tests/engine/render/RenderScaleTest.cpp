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

    void Frames(int count, double seconds, double mainThread = -1.0) {
        for (int i = 0; i < count; ++i) scale.AddFrameTime(seconds, mainThread);
    }
    /// Frames enough for one decision: the settling frames, then a full window.
    void Decide(double seconds, double mainThread = -1.0) {
        Frames(RenderScale::SettleFrames + RenderScale::WindowFrames, seconds, mainThread);
    }
};

// Each row is a run: windows of frames (their time, and the main thread's share of it where
// known) and the scale after each. A step down is a trial against the frames before it: kept
// when it cuts them by the minimum gain, undone otherwise, and then never tried again.
TEST_F(RenderScaleTest, EachStepDownIsMeasuredAndUndoneWhenItDidNotHelp) {
    struct Window {
        double seconds, mainThread;
        float after;
    };
    struct Case {
        const char* name;
        std::vector<Window> windows;
    };
    const Case cases[] = {
        {"within the budget nothing moves", {{0.020, -1, 1.0f}, {0.027, 0.002, 1.0f}}},
        {"each step pays: down to the floor, never back up",
         {{0.050, -1, 0.75f}, {0.040, -1, 0.5f}, {0.030, -1, 0.5f}, {0.200, -1, 0.5f}, {0.005, -1, 0.5f}}},
        {"a step that made frames slower is undone for the run",
         {{0.050, -1, 0.75f}, {0.060, -1, 1.0f}, {0.060, -1, 1.0f}, {0.100, -1, 1.0f}}},
        {"a step that gained less than the minimum is undone too",
         {{0.050, -1, 0.75f}, {0.050 * (1.0 - RenderScale::MinGain / 2), -1, 1.0f}, {0.050, -1, 1.0f}}},
        {"a second step that did not help goes back to the first, which stays",
         {{0.050, -1, 0.75f}, {0.040, -1, 0.5f}, {0.041, -1, 0.75f}, {0.060, -1, 0.75f}}},
        {"no step while the main thread is the bound",
         {{0.050, 0.045, 1.0f}, {0.050, 0.042, 1.0f}, {0.100, 0.090, 1.0f}}},
        {"a step once the rasteriser is the bound",
         {{0.050, 0.045, 1.0f}, {0.050, 0.020, 0.75f}, {0.040, 0.020, 0.5f}}},
        {"a main thread share past the whole frame is no share",
         {{0.050, 0.500, 0.75f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh; // each run starts at full size with nothing tried
        RenderScale& s = RenderScale::Get();
        ASSERT_EQ(s.current(), 1.0f);
        int n = 0;
        for (const Window& w : c.windows) {
            for (int i = 0; i < RenderScale::SettleFrames + RenderScale::WindowFrames; ++i)
                s.AddFrameTime(w.seconds, w.mainThread);
            EXPECT_EQ(s.current(), w.after) << "after window " << ++n;
        }
    }
}

TEST_F(RenderScaleTest, ItsDecisionsAreLogged) {
    Decide(0.050);
    Decide(0.060);
    EXPECT_TRUE(log.ContainsFragment("the 3D view is now drawn at 75%", engine::LogLevel::Info));
    EXPECT_TRUE(log.ContainsFragment("back to 100% for this run", engine::LogLevel::Info));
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
