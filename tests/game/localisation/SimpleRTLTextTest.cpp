/*
 * Checks that SimpleRTLText replaces the text of the label on its own object with the shaped form,
 * once, after a delay of 0.1 s. The fixture's engine is run in short stretches and the label is
 * read in between.
 */
#include "game/localisation/SimpleRTLText.hpp"

#include "LocalisationTestSupport.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SharedPref.hpp"

#include <gtest/gtest.h>

namespace {

using SimpleRTLTextFixture = l10ntest::EngineFixture;

TEST_F(SimpleRTLTextFixture, ShapesTheLabelOnceATenthOfASecondLaterWhateverTheLanguage) {
    const std::string arabic = "مستوى المتجر 3";
    auto* object = engine::GameObject::Create("Label");
    auto* label = object->AddComponent<engine::Text>();
    label->text = arabic;
    object->AddComponent<game::SimpleRTLText>();
    engine::Prefs::SetInt(game::SharedPref::myLanguage, 0);

    engine.RunFor(0.05);
    EXPECT_EQ(label->text, arabic) << "not before 0.1 s";
    // Brings the total to 0.15 s, so the two reads lie on either side of the 0.1 s mark.
    engine.RunFor(0.1);
    EXPECT_EQ(label->text, engine::ArabicShaper::Shape(arabic));
    const std::string shaped = label->text;
    engine.RunFor(1.0);
    EXPECT_EQ(label->text, shaped) << "once only";
}

TEST_F(SimpleRTLTextFixture, ObjectWithoutALabelIsLeftAlone) {
    engine::GameObject::Create("Empty")->AddComponent<game::SimpleRTLText>();
    // Well past the delay, so a complaint about the missing label would be in the log by now.
    engine.RunFor(0.5);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
