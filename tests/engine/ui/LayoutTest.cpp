#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace engine;

namespace {

class Layout : public ::testing::Test {
protected:
    Engine engine;
    // The screen size is static and outlives the engine, so without this a later test would start
    // on the wrong screen.
    void TearDown() override { Screen::SetSize(1920, 1080); }
};

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.width, expected.width, 0.01f);
    EXPECT_NEAR(actual.height, expected.height, 0.01f);
}

TEST_F(Layout, ScaleFactorFollowsTheReferenceResolution) {
    Canvas* canvas = UiBuilder::MakeCanvas("Hud", 0, {1920, 1080}, 0.5f);
    struct Case { int w, h; float match; float factor; };
    // The two ratios to the reference are blended as powers, width^(1 - match) * height^match. For
    // 3840 x 1080 that is sqrt(2 * 1) = 1.41421, where a plain average would give 1.5.
    const Case cases[] = {
        {1920, 1080, 0.5f, 1.0f},
        {3840, 2160, 0.5f, 2.0f},
        {3840, 1080, 0.5f, 1.41421f}, // twice as wide: half a doubling
        {1080, 2340, 0.0f, 0.5625f},  // portrait phone, following the width
        {1080, 2340, 1.0f, 2.16667f}, // following the height
        {800, 600, 0.5f, 0.48113f},
    };
    for (const Case& c : cases) {
        Screen::SetSize(c.w, c.h);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->EffectiveScaleFactor(), c.factor, 1e-4f) << c.w << "x" << c.h;
        ExpectRect(canvas->GetComponent<RectTransform>()->ScreenRect(), {0, 0, float(c.w), float(c.h)});
    }
}

TEST_F(Layout, AnchorsPivotAndSizeUnderDifferentScreens) {
    Canvas* canvas = UiBuilder::MakeCanvas("Hud", 0, {1920, 1080}, 0.0f);
    Transform* root = canvas->transform();
    // Bottom-right corner button, 20 units in from both edges.
    RectTransform* corner = UiBuilder::MakeRect("Corner", root, RectSpec::At({1, 0}, {-20, 20}, {200, 100}));
    // A bar across the top, 100 high, inset 10 left and right.
    RectSpec barSpec;
    barSpec.anchorMin = {0, 1};
    barSpec.anchorMax = {1, 1};
    barSpec.pivot = {0.5f, 1};
    // The anchors span the full width, so x is added to it: 1920 - 20 = 1900.
    barSpec.size = {-20, 100};
    RectTransform* bar = UiBuilder::MakeRect("Bar", root, barSpec);
    // Centred child of the bar, scaled by its parent's transform.
    RectTransform* icon = UiBuilder::MakeRect("Icon", bar->transform(), RectSpec::Centered({50, 50}, {100, 0}));

    ExpectRect(corner->ScreenRect(), {1700, 20, 200, 100});
    ExpectRect(bar->ScreenRect(), {10, 980, 1900, 100});
    // The icon's centre is 100 right of the bar's centre (960, 1030), so its left edge is 1060 -
    // 25 = 1035.
    ExpectRect(icon->ScreenRect(), {1035, 1005, 50, 50});

    Screen::SetSize(960, 1280); // half the width: half the units' size, the bar reaches the new top
    ExpectRect(corner->ScreenRect(), {850, 10, 100, 50});
    ExpectRect(bar->ScreenRect(), {5, 1230, 950, 50});

    Screen::SetSize(1920, 1080);
    bar->transform()->SetLocalScale({2, 2, 1}); // scales about the bar's pivot (top centre)
    // The pivot (960, 1080) stays put, so x is 960 - 3800 / 2 = -940. The icon's centre goes from
    // 100 right of and 50 below the pivot to twice that, (1160, 980).
    ExpectRect(bar->ScreenRect(), {-940, 880, 3800, 200});
    ExpectRect(icon->ScreenRect(), {1110, 930, 100, 100});
    EXPECT_FLOAT_EQ(icon->UnitsToPixels().x, 2.0f);

    std::array<Vector3, 4> corners;
    corner->GetWorldCorners(corners);
    // Corner 0 is the lower left one and corner 2 the upper right.
    EXPECT_EQ(corners[0], Vector3(1700, 20, 0));
    EXPECT_EQ(corners[2], Vector3(1900, 120, 0));
}

TEST_F(Layout, RaycastsFollowTheLayoutOnAResizedScreen) {
    Canvas* canvas = UiBuilder::MakeCanvas("Hud", 0, {1920, 1080}, 0.5f);
    Button* button = UiBuilder::MakeButton("Hand", canvas->transform(), RectSpec::At({1, 0}, {-50, 50}, {200, 200}), "");
    EventSystem& events = engine.GetService<EventSystem>();
    EXPECT_EQ(events.RaycastTop({1800, 150}), button->GetComponent<Image>());
    // The factor doubles and the button moves from x 1670..1870 to 3340..3740, so the old point
    // misses it.
    Screen::SetSize(3840, 2160);
    EXPECT_EQ(events.RaycastTop({1800, 150}), nullptr);
    EXPECT_EQ(events.RaycastTop({3600, 300}), button->GetComponent<Image>());
}

TEST_F(Layout, ScrollViewDragsWithinBoundsAndClipsItsItems) {
    Canvas* canvas = UiBuilder::MakeCanvas("Menu");
    // Viewport 400 x 300 at x 760..1160, y 390..690; content 900 high starts at the top.
    ScrollView* scroll = UiBuilder::MakeScrollView("Avatars", canvas->transform(), RectSpec::Centered({400, 300}), 900);
    Button* last = UiBuilder::MakeButton("Last", scroll->content->transform(), RectSpec::At({0.5f, 0}, {0, 0}, {100, 100}), "");
    EventSystem& events = engine.GetService<EventSystem>();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    EXPECT_NE(events.RaycastTop({960, 20}), last->GetComponent<Image>()) << "below the viewport: clipped";

    events.PointerDown(0, {960, 400});
    events.PointerMove(0, {960, 700}); // drag up 300 px
    // Content of 900 in a viewport of 300 leaves 600 to scroll, and 300 is half of that.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    // Another 370 px with only 300 left, so the position stops at 0 and the last button rests at y
    // 390..490.
    events.PointerMove(0, {960, 1070}); // far past the end
    events.PointerUp(0, {960, 1070});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    EXPECT_EQ(events.RaycastTop({960, 440}), last->GetComponent<Image>());

    scroll->SetVerticalNormalizedPosition(1.0f);
    ExpectRect(scroll->content->ScreenRect(), {760, -210, 400, 900});
}

// A right-to-left canvas shows each rectangle as the mirror image of its left-to-right place,
// nested, scaled and stretched ones alike; a part with its direction fixed keeps its own.
TEST_F(Layout, RightToLeftMirrorsTheTreeButNotAPartThatKeepsItsSides) {
    Canvas* canvas = UiBuilder::MakeCanvas("Hud", 0, {1920, 1080}, 0.0f);
    Transform* root = canvas->transform();
    RectSpec barSpec;
    barSpec.anchorMin = {0, 1};
    barSpec.anchorMax = {0.5f, 1};
    barSpec.pivot = {0.25f, 1};
    barSpec.position = {30, 0};
    barSpec.size = {-20, 100};
    RectTransform* bar = UiBuilder::MakeRect("Bar", root, barSpec);
    RectTransform* scaled = UiBuilder::MakeRect("Scaled", root, RectSpec::At({0, 0.5f}, {100, 0}, {300, 200}));
    scaled->transform()->SetLocalScale({2, 1, 1});
    std::vector<RectTransform*> mirrored = {
        UiBuilder::MakeRect("Corner", root, RectSpec::At({1, 0}, {-20, 20}, {200, 100})),
        bar,
        UiBuilder::MakeRect("Icon", bar->transform(), RectSpec::At({0, 0.5f}, {10, 0}, {50, 50})),
        scaled,
        UiBuilder::MakeRect("In Scaled", scaled->transform(), RectSpec::At({1, 1}, {-10, -10}, {40, 40})),
    };
    // A keypad whose keys keep their order: placed as written inside its mirrored panel.
    RectTransform* panel = UiBuilder::MakeRect("Panel", root, RectSpec::At({1, 0.5f}, {-30, 0}, {600, 400}));
    RectTransform* key = UiBuilder::MakeRect("Key 1", panel->transform(), RectSpec::At({0, 1}, {40, -40}, {100, 100}));
    key->layoutDirection = LayoutDirection::LeftToRight;
    RectTransform* keyLabel = UiBuilder::MakeRect("Label", key->transform(), RectSpec::At({0, 0}, {5, 5}, {20, 20}));
    // On-screen thumb controls stay where they are.
    RectTransform* controls = UiBuilder::MakeRect("Controls", root, RectSpec::Stretch());
    controls->layoutDirection = LayoutDirection::LeftToRight;
    RectTransform* stick = UiBuilder::MakeRect("Stick", controls->transform(), RectSpec::At({0, 0}, {150, 150}, {280, 280}));

    std::vector<Rect> before;
    for (RectTransform* rect : mirrored) before.push_back(rect->ScreenRect());
    const Rect panelBefore = panel->ScreenRect(), keyBefore = key->ScreenRect(), labelBefore = keyLabel->ScreenRect();
    const Rect stickBefore = stick->ScreenRect();
    for (RectTransform* rect : mirrored) EXPECT_FALSE(rect->RightToLeft()) << rect->gameObject()->name;

    canvas->rightToLeft = true;
    for (std::size_t i = 0; i < mirrored.size(); ++i) {
        const Rect& b = before[i];
        SCOPED_TRACE(mirrored[i]->gameObject()->name);
        EXPECT_TRUE(mirrored[i]->RightToLeft());
        ExpectRect(mirrored[i]->ScreenRect(), {1920 - b.x - b.width, b.y, b.width, b.height});
    }
    const Rect panelAfter = panel->ScreenRect();
    ExpectRect(panelAfter, {1920 - panelBefore.x - panelBefore.width, panelBefore.y, 600, 400});
    // The key keeps its distance from the panel's left edge; what it holds is not mirrored either.
    EXPECT_FALSE(key->RightToLeft());
    ExpectRect(key->ScreenRect(), {panelAfter.x + (keyBefore.x - panelBefore.x), keyBefore.y, 100, 100});
    EXPECT_NEAR(keyLabel->ScreenRect().x - key->ScreenRect().x, labelBefore.x - keyBefore.x, 0.01f);
    ExpectRect(stick->ScreenRect(), stickBefore);
    EXPECT_FALSE(stick->RightToLeft());

    // A part fixed right to left in a left-to-right screen is mirrored on its own.
    canvas->rightToLeft = false;
    panel->layoutDirection = LayoutDirection::RightToLeft;
    ExpectRect(panel->ScreenRect(), panelAfter);
    ExpectRect(mirrored[0]->ScreenRect(), before[0]);
}

TEST_F(Layout, MirroredTextAlignsFromTheOtherSideAndBarsFillFromTheRight) {
    Canvas* canvas = UiBuilder::MakeCanvas("Hud");
    Transform* root = canvas->transform();
    Text* caption = UiBuilder::MakeText("Caption", root, RectSpec::Centered({400, 60}), "Cash", 32, TextAnchor::MiddleLeft);
    Text* title = UiBuilder::MakeText("Title", root, RectSpec::Centered({400, 60}), "Paused", 32, TextAnchor::UpperCenter);
    Text* amount = UiBuilder::MakeText("Amount", root, RectSpec::Centered({400, 60}), "$1", 32, TextAnchor::LowerRight);
    Image* bar = UiBuilder::MakePanel("XP Bar", root, RectSpec::At({0, 1}, {100, -20}, {500, 30}));
    bar->type = Image::Type::Filled;
    bar->SetFillAmount(0.4f);
    Image* level = UiBuilder::MakePanel("Level", root, RectSpec::At({0, 0}, {0, 0}, {50, 500}));
    level->type = Image::Type::Filled;
    level->fillMethod = Image::FillMethod::Vertical;
    level->SetFillAmount(0.5f);

    EXPECT_EQ(caption->ShownAlignment(), TextAnchor::MiddleLeft);
    const Rect r = bar->rectTransform()->ScreenRect();
    ExpectRect(bar->FilledPart(r), {r.x, r.y, 200, 30});

    canvas->rightToLeft = true;
    EXPECT_EQ(caption->ShownAlignment(), TextAnchor::MiddleRight);
    EXPECT_EQ(title->ShownAlignment(), TextAnchor::UpperCenter);
    EXPECT_EQ(amount->ShownAlignment(), TextAnchor::LowerLeft);
    EXPECT_EQ(caption->alignment, TextAnchor::MiddleLeft) << "the field stays as written";
    const Rect m = bar->rectTransform()->ScreenRect();
    ExpectRect(bar->FilledPart(m), {m.x + 300, m.y, 200, 30});
    const Rect v = level->rectTransform()->ScreenRect();
    ExpectRect(level->FilledPart(v), {v.x, v.y, 50, 250});
}

TEST_F(Layout, AMirroredScrollViewScrollsWithTheFinger) {
    Canvas* canvas = UiBuilder::MakeCanvas("Menu");
    canvas->rightToLeft = true;
    // Viewport 400 wide at x 760..1160; content 1000 wide, anchored at the viewport's start.
    ScrollView* scroll = UiBuilder::MakeScrollView("Row", canvas->transform(), RectSpec::Centered({400, 300}), 300);
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->content->anchorMin = {0, 1};
    scroll->content->anchorMax = {0, 1};
    scroll->content->pivot = {0, 1};
    scroll->content->sizeDelta = {1000, 300};
    scroll->ScrollBy({0, 0});
    // Mirrored, the content starts at the right edge of the view.
    EXPECT_NEAR(scroll->content->ScreenRect().x + 1000, 1160, 0.01f);
    for (const float drag : {200.0f, -150.0f}) {
        const float x = scroll->content->ScreenRect().x;
        scroll->ScrollBy({drag, 0});
        const float expected = std::clamp(x + drag, 1160.0f - 1000.0f, 760.0f);
        EXPECT_NEAR(scroll->content->ScreenRect().x, expected, 0.01f) << drag;
    }
}

} // namespace
