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
    // beginning of `text` made of whole letters; returns the number of frames.
    int RunToEnd(const std::string& text) {
        int frames = 0;
        while (anim->revealing() && frames < 10000) {
            engine.Frame();
            ++frames;
            EXPECT_EQ(text.compare(0, label->text.size(), label->text), 0) << "not a beginning: " << label->text;
            std::size_t pos = 0;
            char32_t code = 0;
            while (pos < label->text.size()) EXPECT_TRUE(utf8::Decode(label->text, pos, code)) << label->text;
        }
        return frames;
    }
};

TEST_F(Reveal, ShowsWholeLettersOfEveryScript) {
    const std::string texts[] = {
        "24 December 2026",
        "24 dezembro 2026", // Portuguese month names carry accents in other months
        "25 março 2026",
        "\xEF\xBA\x8D\xEF\xBB\xA3\xEF\xBA\xAA", // Arabic presentation forms, three bytes each
        "😀 day",                                // four-byte letter
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        label->text = "old";
        anim->fullText = text;
        anim->StartTextAnim();
        RunToEnd(text);
        EXPECT_EQ(label->text, text);
    }
}

TEST_F(Reveal, TwelveLettersTakeTwelveDelays) {
    anim->fullText = "24 June 2026"; // twelve letters
    anim->StartTextAnim();
    EXPECT_EQ(label->text, "2") << "the first letter shows at once";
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
    Destroy(second->gameObject());
    engine.Frame();
    EXPECT_EQ(WordByWordText::Instance(), nullptr);
    (void)first;
}

} // namespace
