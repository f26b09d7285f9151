#include "engine/core/Engine.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

class InputFieldFixture : public ::testing::Test {
protected:
    Engine engine;
    EventSystem& events = engine.GetService<EventSystem>();
    Canvas* canvas = UiBuilder::MakeCanvas("Popup");
    InputField* field = UiBuilder::MakeInputField("Name", canvas->transform(), RectSpec::Centered({400, 80}),
                                                  "Enter name", 5);
    std::vector<std::string> ends;
    std::vector<std::string> focus;

    void SetUp() override {
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        events.OnFocus.AddListener([this](InputField*) { focus.push_back("focus"); });
        events.OnBlur.AddListener([this](InputField*) { focus.push_back("blur"); });
    }
    void Tap(Vector2 p) {
        events.PointerDown(0, p);
        events.PointerUp(0, p);
    }
};

TEST_F(InputFieldFixture, CharacterLimitCountsCharactersNotBytes) {
    struct Case { std::string typed; std::string kept; };
    // The Arabic case keeps four letters and the space, five characters in nine bytes.
    for (const Case& c : {Case{"abcdefg", "abcde"}, Case{"سلام عليكم", "سلام "}, Case{"Zoë", "Zoë"}}) {
        field->SetText(c.typed);
        EXPECT_EQ(field->text(), c.kept) << c.typed;
    }
    field->SetText("Zoë");
    field->Backspace(); // removes the two-byte character whole
    EXPECT_EQ(field->text(), "Zo");
    // Two letters leave room for three more, so the last of these four is dropped.
    field->AppendText("éèêë");
    EXPECT_EQ(field->text(), "Zoéèê");
    engine.Frame(); // Start syncs the label and placeholder
    EXPECT_EQ(field->textComponent->text, "Zoéèê");
    EXPECT_FALSE(field->placeholder->gameObject()->activeSelf());
}

TEST_F(InputFieldFixture, TheLabelShowsTheDisplayFormWhileTheTextStaysAsTyped) {
    field->shownAs = [](std::string_view typed) { return std::string(typed.rbegin(), typed.rend()); };
    field->SetText("abc");
    field->AppendText("d");
    field->Backspace(); // the last character typed, not the last one shown
    field->AppendText("e");
    EXPECT_EQ(field->text(), "abce");
    EXPECT_EQ(field->textComponent->text, "ecba");
}

TEST_F(InputFieldFixture, ClickFocusesTypingGoesInAndPressingElsewhereEndsTheEdit) {
    // The final text proves the x was dropped: with it, the field would hold xSa after the
    // backspace and end as xSair.
    events.SubmitText("x"); // nothing focused: ignored
    Tap({960, 540});
    ASSERT_TRUE(field->isFocused());
    events.SubmitText("Sam");
    events.Backspace();
    events.SubmitText("ira");
    EXPECT_EQ(field->text(), "Saira");
    EXPECT_TRUE(ends.empty());
    Tap({100, 100}); // nothing there: still ends the edit
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"Saira"}));
    EXPECT_EQ(focus, (std::vector<std::string>{"focus", "blur"}));
}

TEST_F(InputFieldFixture, EndEditRunsOnceForEnterAndForHidingThePopup) {
    Tap({960, 540});
    events.SetText("");
    events.EndEdit();
    // The first call already ended the edit, so this one must not report again.
    events.EndEdit();
    EXPECT_EQ(ends, (std::vector<std::string>{""})) << "an empty name is still an end of edit";

    field->ActivateInputField();
    events.SubmitText("Al");
    // The field lies inside the canvas, so hiding the canvas must end the edit and report the text
    // typed so far.
    canvas->gameObject()->SetActive(false);
    EXPECT_EQ(ends, (std::vector<std::string>{"", "Al"}));
    EXPECT_EQ(events.focusedInputField(), nullptr);
}

} // namespace
