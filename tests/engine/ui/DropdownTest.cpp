#include "engine/core/Engine.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

class DropdownFixture : public ::testing::Test {
protected:
    Engine engine;
    EventSystem& events = engine.GetService<EventSystem>();
    Canvas* canvas = UiBuilder::MakeCanvas("Menu");
    // 400 x 80 at the screen centre: x 760..1160, y 500..580; items hang below, 80 each.
    Dropdown* dropdown = UiBuilder::MakeDropdown("Language", canvas->transform(), RectSpec::Centered({400, 80}),
                                                 {"English", "Arabic", "Portuguese"});
    std::vector<int> changes;

    void SetUp() override {
        dropdown->onValueChanged.AddListener([this](int v) { changes.push_back(v); });
    }
    void Tap(Vector2 p) {
        events.PointerDown(0, p);
        events.PointerUp(0, p);
    }
    std::string Caption() const { return dropdown->captionText->text; }
};

TEST_F(DropdownFixture, ValueDrivesTheCaptionAndStaysWithinTheOptions) {
    EXPECT_EQ(Caption(), "English");
    dropdown->SetValue(2);
    EXPECT_EQ(Caption(), "Portuguese");
    // 9 is clamped to the last index, 2, which is already the value.
    dropdown->SetValue(9);
    EXPECT_EQ(dropdown->value(), 2);
    dropdown->SetValue(2);
    EXPECT_EQ(changes, (std::vector<int>{2})) << "clamped or equal values raise nothing";

    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(Caption(), "Arabic");
    EXPECT_EQ(changes.size(), 1u);

    // Overwriting the label leaves the value alone, so a refresh can restore the caption from
    // option 1.
    dropdown->captionText->text = "shaped";
    dropdown->RefreshShownValue();
    EXPECT_EQ(Caption(), "Arabic");
}

TEST_F(DropdownFixture, ClickOpensTheListOnTopAndAnItemPicksItsOption) {
    Tap({960, 540});
    ASSERT_TRUE(dropdown->IsExpanded());
    // The list is its own canvas above everything else.
    UiBuilder::MakePanel("Popup", UiBuilder::MakeCanvas("Over", 100)->transform(), RectSpec::Stretch());
    // The items lie at y 420..500, 340..420 and 260..340. The tap must reach the list although a
    // full-screen panel sits on a canvas of sort order 100.
    Tap({960, 380}); // second item
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(Caption(), "Arabic");
    EXPECT_EQ(changes, (std::vector<int>{1}));
}

TEST_F(DropdownFixture, TapBesideTheListClosesItWithoutAChange) {
    Tap({960, 540});
    ASSERT_TRUE(dropdown->IsExpanded());
    Tap({100, 1000});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(changes.empty());
    // The list counts as closed at once, but its object need only be gone after a frame has run.
    engine.Frame();
    EXPECT_EQ(GameObject::Find("Language List"), nullptr);

    dropdown->interactable = false;
    Tap({960, 540});
    EXPECT_FALSE(dropdown->IsExpanded());
}

TEST_F(DropdownFixture, AMirroredDropdownOpensItsMirroredListUnderItself) {
    // Off centre, so a list measured from the wrong side would be seen elsewhere.
    dropdown->GetComponent<RectTransform>()->anchoredPosition = {300, 0};
    dropdown->captionText->alignment = TextAnchor::MiddleLeft;
    canvas->rightToLeft = true;
    const Rect own = dropdown->GetComponent<RectTransform>()->ScreenRect();
    ASSERT_NEAR(own.x, 460, 0.01f);
    Tap(own.center());
    ASSERT_TRUE(dropdown->IsExpanded());
    GameObject* items = GameObject::Find("Language List")->transform()->Find("Items")->gameObject();
    const Rect list = items->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(list.x, own.x, 0.01f);
    EXPECT_NEAR(list.width, own.width, 0.01f);
    for (Text* label : items->GetComponentsInChildren<Text>())
        EXPECT_EQ(label->ShownAlignment(), dropdown->captionText->ShownAlignment()) << label->text;
    Tap({list.center().x, list.y + list.height - 120}); // second item
    EXPECT_EQ(dropdown->value(), 1);
}

} // namespace
