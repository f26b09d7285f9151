/*
 * Presses and releases a hold-to-pick control and counts its completions over frames of 1/60 s.
 * While pressed, the fill grows by fillSpeed per second; at maxFillAmount the event fires and a
 * Prefs key is set that keeps the hint arrow hidden from then on. Releasing or disabling ends the
 * press.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "game/interaction/HoldToPick.hpp"

#include <gtest/gtest.h>

using namespace engine;
using game::HoldToPick;

namespace {

class Hold : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    Image* fill = nullptr;
    GameObject* arrow = nullptr;
    HoldToPick* hold = nullptr;
    int completions = 0;

    void Make(float fillSpeed, float maxFill) {
        GameObject* control = GameObject::Create("PickControl");
        fill = GameObject::Create("Fill", control->transform())->AddComponent<Image>();
        fill->type = Image::Type::Filled;
        arrow = GameObject::Create("Arrow");
        arrow->SetActive(false);
        // The control is inactive while the component is added and its fields are set, so its
        // first enabling, which decides whether the arrow shows, already sees them.
        control->SetActive(false);
        hold = control->AddComponent<HoldToPick>();
        hold->fillImage = fill;
        hold->arrow = arrow;
        hold->fillSpeed = fillSpeed;
        hold->maxFillAmount = maxFill;
        hold->onFillComplete.AddPersistentListener([this] { ++completions; });
        control->SetActive(true);
    }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame();
    }
};

TEST_F(Hold, HoldingForTheFullTimeCompletesAndHidesTheArrowForGood) {
    Make(0.5f, 1.0f);
    EXPECT_TRUE(arrow->activeSelf()) << "no hold has completed yet";
    engine.Frame();
    hold->OnPointerDown();
    // At 0.5 per second a full fill takes 2 s, or 120 frames, so 119 frames must stop just short.
    RunFrames(119);
    EXPECT_EQ(completions, 0);
    EXPECT_LT(fill->fillAmount(), 1.0f);
    engine.Frame(); // 2 s of holding
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(engine::Prefs::GetInt(HoldToPick::HoldArrow), 1);
    EXPECT_FALSE(arrow->activeSelf());

    engine.Frame();
    EXPECT_EQ(completions, 2) << "still held at full fill: fires again";

    hold->OnPointerUp();
    // Enabling decides about the arrow anew, and the stored key now keeps it hidden.
    hold->gameObject()->SetActive(false);
    hold->gameObject()->SetActive(true);
    EXPECT_FALSE(arrow->activeSelf());
}

TEST_F(Hold, ReleasingEarlyThrowsTheProgressAway) {
    Make(0.5f, 1.0f);
    engine.Frame();
    hold->OnPointerDown();
    RunFrames(90); // 1.5 s
    EXPECT_NEAR(fill->fillAmount(), 0.75f, 1e-3f);
    hold->OnPointerUp();
    engine.Frame();
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(arrow->activeSelf());
}

TEST_F(Hold, DisablingReleasesThePressAndPointerEventsDriveIt) {
    Make(1.0f, 0.5f);
    engine.Frame();
    PointerEventData press{};
    hold->OnPointerDown(press);
    EXPECT_TRUE(hold->filling());
    hold->gameObject()->SetActive(false);
    EXPECT_FALSE(hold->filling());
    hold->gameObject()->SetActive(true);
    // A full press here needs only 30 frames, so 40 would have completed if disabling had left it
    // active.
    RunFrames(40);
    EXPECT_EQ(completions, 0);

    hold->OnPointerDown(press);
    RunFrames(29);
    EXPECT_EQ(completions, 0);
    engine.Frame();
    EXPECT_EQ(completions, 1) << "half a fill at one per second takes 0.5 s";
    hold->OnPointerUp(press);
    EXPECT_FALSE(hold->filling());
}

TEST_F(Hold, TheArrowStaysHiddenOnceAHoldCompletedInAnEarlierRun) {
    // The key must be set before Make, which enables the control and so reads it.
    engine::Prefs::SetInt(HoldToPick::HoldArrow, 1);
    Make(0.5f, 1.0f);
    EXPECT_FALSE(arrow->activeSelf());
}

} // namespace
