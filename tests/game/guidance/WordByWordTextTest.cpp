/*
 * Steps a letter-by-letter text reveal on a fixed clock and compares the label with the full text
 * along the way. Starting a reveal shows the first letter at once, or after a starting delay, and
 * later frames add the rest until revealing() turns false. A new start replaces the running
 * reveal, while an inactive object gets its whole text immediately. Letters are whole UTF-8
 * characters, and shaped Arabic grows from its end.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Utf8.hpp"
#include "engine/ui/Text.hpp"
#include "game/guidance/WordByWordText.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace engine;
using game::WordByWordText;

namespace {

// Frames of 0.05 s: a letter every second frame at the default delay.
class Reveal : public ::testing::Test {
protected:
    Engine engine{std::make_unique<SteppedClock>(0.05)};
    WordByWordText* anim = nullptr;
    Text* label = nullptr;

    void SetUp() override {
        GameObject* object = GameObject::Create("Date");
        label = object->AddComponent<Text>();
        anim = object->AddComponent<WordByWordText>();
        anim->uiText = label;
        engine.Frame();
    }

    // Runs frames until the reveal ends, checking every frame that the label shows a
    // beginning of `text` (its end, for Arabic) made of whole letters; returns the number of frames.
    int RunToEnd(const std::string& text, bool fromRight = false) {
        // The frame cap turns a reveal that never ends into a failed comparison in the caller
        // instead of a hanging test.
        int frames = 0;
        while (anim->revealing() && frames < 10000) {
            engine.Frame();
            ++frames;
            const std::size_t n = label->text.size();
            // The length is checked first because text.size() - n is unsigned and would wrap if
            // the label were longer than the text.
            if (fromRight) EXPECT_TRUE(n <= text.size() && text.compare(text.size() - n, n, label->text) == 0) << label->text;
            else EXPECT_EQ(text.compare(0, n, label->text), 0) << "not a beginning: " << label->text;
            // Decoding the label from its start fails on a character cut in the middle, for
            // example after two of the four bytes of an emoji.
            std::size_t pos = 0;
            char32_t code = 0;
            while (pos < label->text.size()) EXPECT_TRUE(utf8::Decode(label->text, pos, code)) << label->text;
        }
        return frames;
    }
};

TEST_F(Reveal, ShowsWholeLettersOfEveryScript) {
    struct Case {
        std::string text;
        bool fromRight;
    };
    const Case cases[] = {
        {"24 December 2026", false},
        {"25 março 2026", false},
        // Shaped Arabic (presentation forms, three bytes each) is in display order: its first
        // letter is the rightmost, so it is revealed from the end.
        {"\xEF\xBA\x8D\xEF\xBB\xA3\xEF\xBA\xAA", true},
        {"\xD9\xA2\xD9\xA4 \xEF\xBA\x8D", true}, // Arabic-Indic digits and a letter
        {"😀 day", false},                        // four-byte letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        label->text = "old";
        anim->fullText = c.text;
        anim->StartTextAnim();
        RunToEnd(c.text, c.fromRight);
        EXPECT_EQ(label->text, c.text);
    }
}

TEST_F(Reveal, TwelveLettersTakeTwelveDelays) {
    anim->fullText = "24 June 2026"; // twelve letters
    anim->StartTextAnim();
    EXPECT_EQ(label->text, "2") << "the first letter shows at once";
    // With 0.1 s a letter, the twelfth appears at about 1.1 s and its own delay ends at 1.2 s.
    // Stopping at 1.12 s finds the text complete but the reveal still running; 1.22 s is past the
    // end.
    engine.RunFor(1.12);
    EXPECT_TRUE(anim->revealing());
    EXPECT_EQ(label->text, "24 June 2026");
    engine.RunFor(0.1);
    EXPECT_FALSE(anim->revealing());
}

TEST_F(Reveal, StartingDelayKeepsTheOldTextUntilItPasses) {
    label->text = "old";
    anim->StartingDelay = 0.5f;
    anim->fullText = "new";
    anim->StartTextAnim();
    // 0.42 s falls short of the 0.5 s delay and 0.52 s is just past it, too soon for a second
    // letter.
    engine.RunFor(0.42);
    EXPECT_EQ(label->text, "old");
    engine.RunFor(0.1);
    EXPECT_EQ(label->text, "n");
    RunToEnd("new");
    EXPECT_EQ(label->text, "new");
}

TEST_F(Reveal, RestartReplacesTheRunningReveal) {
    anim->fullText = "first text";
    anim->StartTextAnim();
    // Long enough for a few letters, so the restart happens in mid-text.
    engine.RunFor(0.32);
    anim->fullText = "second";
    anim->StartTextAnim();
    EXPECT_EQ(label->text, "s");
    RunToEnd("second");
    EXPECT_EQ(label->text, "second") << "letters of the first reveal must not interleave";
}

TEST_F(Reveal, InactiveObjectShowsTheWholeTextAtOnce) {
    anim->gameObject()->SetActive(false);
    anim->fullText = "24 June 2026";
    anim->StartTextAnim();
    EXPECT_EQ(label->text, "24 June 2026");
    EXPECT_FALSE(anim->revealing());
}

TEST_F(Reveal, DeactivatingStopsTheRevealAndAbsentLabelIsHarmless) {
    anim->fullText = "24 June 2026";
    anim->StartTextAnim();
    anim->gameObject()->SetActive(false);
    EXPECT_FALSE(anim->revealing());

    anim->gameObject()->SetActive(true);
    // Without a label a start must still come to an end, and the old label keeps the single letter
    // shown before the object was deactivated.
    anim->uiText = nullptr;
    anim->StartTextAnim();
    engine.RunFor(1.5);
    EXPECT_FALSE(anim->revealing());
    EXPECT_EQ(label->text, "2") << "the label let go keeps what it showed";
}

TEST(WordByWordText, InstanceIsTheLatestCreatedAndEmptiesWhenItGoes) {
    Engine engine;
    EXPECT_EQ(WordByWordText::Instance(), nullptr);
    auto* first = GameObject::Create("A")->AddComponent<WordByWordText>();
    auto* second = GameObject::Create("B")->AddComponent<WordByWordText>();
    EXPECT_EQ(WordByWordText::Instance(), second);
    // The older object is still alive, yet the instance becomes null: it does not fall back to an
    // earlier one. The frame lets the deferred destruction take place.
    Destroy(second->gameObject());
    engine.Frame();
    EXPECT_EQ(WordByWordText::Instance(), nullptr);
    (void)first;
}

} // namespace
