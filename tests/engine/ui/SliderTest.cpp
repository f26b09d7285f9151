#include "engine/core/Engine.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

class SliderFixture : public ::testing::Test {
protected:
    Engine engine;
    Canvas* canvas = UiBuilder::MakeCanvas("Panel");
    // 1000 x 50 units centred on a 1920 x 1080 screen: the slider spans x 460..1460, and the
    // handle's centre travels half a knob (25) in from each end, 485..1435.
    Slider* slider = UiBuilder::MakeSlider("Price", canvas->transform(), RectSpec::Centered({1000, 50}));
    std::vector<float> changes;

    void SetUp() override {
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
};

TEST_F(SliderFixture, ValueStaysInRangeAndRangeChangesMoveIt) {
    struct Case { float set; float expected; };
    // Raising the maximum before the minimum keeps the range the right way round; 0 fits 0..5, so
    // this step raises no event.
    slider->SetMaxValue(5.0f);
    slider->SetMinValue(2.0f); // value 0 moves up to 2: a change like any other
    EXPECT_EQ(changes, (std::vector<float>{2.0f}));
    for (Case c : {Case{7.0f, 5.0f}, Case{-1.0f, 2.0f}, Case{3.25f, 3.25f}}) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.set;
    }
    changes.clear();
    slider->SetValue(3.25f); // same value: no event
    // NaN must leave 3.25 in place, so that the lower maximum below still has a value to move to
    // 3.
    slider->SetValue(NAN);
    EXPECT_TRUE(changes.empty());
    slider->SetMaxValue(3.0f);
    EXPECT_EQ(changes, (std::vector<float>{3.0f}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1.0f);
}

TEST_F(SliderFixture, WholeNumbersRoundHalfToEven) {
    // Without the wider range every case would be held at the default maximum of 1.
    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    struct Case { float set; float expected; };
    for (Case c : {Case{2.4f, 2.0f}, Case{2.5f, 2.0f}, Case{3.5f, 4.0f}, Case{9.7f, 10.0f}}) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.expected) << c.set;
    }
}

TEST_F(SliderFixture, SetWithoutNotifyMovesTheValueAndTheHandleSilently) {
    slider->SetValueWithoutNotify(0.25f);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_TRUE(changes.empty());
    // Both anchors follow the normalized value, which equals the value itself while the range is
    // 0..1.
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);
    EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
}

TEST_F(SliderFixture, PressAndDragAlongTheTrackSetTheValue) {
    EventSystem& events = engine.GetService<EventSystem>();
    // The travel is 950 px long: 485 + 0.25 * 950 = 722.5, and 0.75 gives 1197.5.
    events.PointerDown(0, {722.5f, 540}); // a quarter along
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    events.PointerMove(0, {1197.5f, 545});
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    events.PointerMove(0, {1800, 545}); // past the end
    // The release repeats the last move's point, so it adds no fourth change.
    events.PointerUp(0, {1800, 545});
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));

    slider->interactable = false;
    events.PointerDown(0, {710, 540});
    events.PointerUp(0, {710, 540});
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST_F(SliderFixture, TheHandleStaysOnTheTrackAtEitherEnd) {
    const Rect track = slider->GetComponent<RectTransform>()->ScreenRect();
    for (float value : {0.0f, 1.0f}) {
        slider->SetValue(value);
        const Rect handle = slider->handleRect->ScreenRect();
        // The track is 460..1460 and the knob 50 wide, so the knob's left edge runs from 460 to
        // 1410.
        EXPECT_NEAR(handle.x, value == 0.0f ? track.x : track.x + track.width - handle.width, 0.01f) << value;
    }
    // At 0.3 the handle's centre is 485 + 285 = 770 and its body 745..795; the fill's right edge
    // may lie anywhere within that.
    for (float value : {0.0f, 0.3f, 0.5f, 0.9f, 1.0f}) {
        slider->SetValue(value);
        const Rect handle = slider->handleRect->ScreenRect();
        const Rect fill = slider->fillRect->ScreenRect();
        EXPECT_NEAR(fill.x, track.x, 0.01f) << "the fill starts at the track's end at " << value;
        EXPECT_GE(fill.x + fill.width, handle.x - 0.01f) << "no gap before the handle at " << value;
        EXPECT_LE(fill.x + fill.width, handle.x + handle.width + 0.01f) << "the fill ends under the handle at " << value;
    }
}

// Mirrored, the slider runs from the right: the fill starts there, and a press there is the low end.
TEST_F(SliderFixture, AMirroredSliderRunsFromTheRightUnderThePointerToo) {
    canvas->rightToLeft = true;
    EventSystem& events = engine.GetService<EventSystem>();
    events.PointerDown(0, {722.5f, 540}); // a quarter from the left: three quarters along
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    events.PointerMove(0, {1800, 545}); // past the start
    events.PointerUp(0, {1800, 545});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);

    const Rect track = slider->GetComponent<RectTransform>()->ScreenRect();
    for (float value : {0.0f, 0.3f, 1.0f}) {
        slider->SetValue(value);
        const Rect handle = slider->handleRect->ScreenRect();
        const Rect fill = slider->fillRect->ScreenRect();
        EXPECT_NEAR(fill.x + fill.width, track.x + track.width, 0.01f) << "the fill starts at the right at " << value;
        EXPECT_LE(fill.x, handle.x + handle.width + 0.01f) << value;
        EXPECT_GE(fill.x, handle.x - 0.01f) << "the fill ends under the handle at " << value;
    }
}

} // namespace
