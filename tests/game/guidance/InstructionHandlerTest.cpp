#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Text.hpp"
#include "game/guidance/AppearOnEnable.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/localisation/LocalizationManager.hpp"

#include <gtest/gtest.h>

using namespace engine;
using game::InstructionHandler;

namespace {

// Counts how often the banner's object is enabled (its appearing animation would restart).
class EnableCounter : public Component {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

class Banner : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    InstructionHandler* banner = nullptr;
    CanvasGroup* group = nullptr;
    Text* text = nullptr;
    EnableCounter* counter = nullptr;

    void SetUp() override {
        GameObject* object = GameObject::Create("Banner");
        banner = object->AddComponent<InstructionHandler>();
        group = object->AddComponent<CanvasGroup>();
        group->alpha = 0.0f;
        counter = object->AddComponent<EnableCounter>();
        text = GameObject::Create("Text", object->transform())->AddComponent<Text>();
        banner->cG = group;
        banner->txt = text;
        engine.Frame();
    }
};

TEST_F(Banner, ShowsTheTranslatedSentenceAndRestartsItsAppearing) {
    // Building the fixture may already have enabled the object, so the test measures the rise
    // across one call, not a total.
    const int enablesBefore = counter->enables;
    banner->ShowInstruction("Pick up this box.");
    EXPECT_EQ(text->text, "Pick up this box.");
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(counter->enables, enablesBefore + 1);
    EXPECT_TRUE(banner->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains("ShowInstruction"));

    banner->HideInstruction();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(banner->gameObject()->activeSelf()) << "hiding keeps the object";
    EXPECT_TRUE(log.Contains("HideInstruction"));
}

TEST_F(Banner, FollowsTheSavedLanguage) {
    // Language 7 has no translation of its own and gets the English sentence, just as 0 does.
    const struct {
        int language;
        std::string expected;
    } cases[] = {
        {0, "Set item price."},
        {1, game::LocalizationManager::GetArabicTranslation("Set item price.")},
        {2, game::LocalizationManager::GetPortugueseTranslation("Set item price.")},
        {7, "Set item price."},
    };
    for (const auto& c : cases) {
        Prefs::SetInt("myLanguage", c.language);
        banner->ShowInstruction("Set item price.");
        EXPECT_EQ(text->text, c.expected) << c.language;
    }
    // Guards the loop above: if the Arabic lookup handed back its input, case 1 would pass with
    // nothing translated.
    EXPECT_NE(cases[1].expected, "Set item price.");

    Prefs::SetInt("myLanguage", 1);
    banner->ShowInstruction("A sentence nobody translated.");
    EXPECT_EQ(text->text, "A sentence nobody translated.");
}

// As the store holds it: the handler on an object of its own, the banner (its group, text and
// appearing) on another.
TEST(BannerApart, ShowingRestartsTheBannersOwnAppearing) {
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    auto* handler = GameObject::Create("InstructionHandler")->AddComponent<InstructionHandler>();
    auto* handlerEnables = handler->gameObject()->AddComponent<EnableCounter>();
    GameObject* banner = GameObject::Create("Instruction");
    auto* group = banner->AddComponent<CanvasGroup>();
    auto* bannerEnables = banner->AddComponent<EnableCounter>();
    banner->AddComponent<game::AppearOnEnable>();
    handler->cG = group;
    handler->txt = GameObject::Create("Text", banner->transform())->AddComponent<Text>();
    engine.Frame();
    engine.RunFor(1.0);
    const int handlerBefore = handlerEnables->enables;
    const int bannerBefore = bannerEnables->enables;

    handler->ShowInstruction("Pick up this box.");
    EXPECT_EQ(bannerEnables->enables, bannerBefore + 1) << "the banner's appearing starts over";
    EXPECT_EQ(handlerEnables->enables, handlerBefore) << "not the handler's own object";
    EXPECT_TRUE(handler->gameObject()->activeSelf());
    engine.Frame();
    const float early = banner->transform()->localScale().x;
    EXPECT_LT(early, 1.0f) << "it grows into view";
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(banner->transform()->localScale().x, 1.0f);

    // Shown again while it grows: it starts over, and still ends at its full size.
    handler->ShowInstruction("Set item price.");
    engine.Frame();
    handler->ShowInstruction("Pick up this shelf.");
    EXPECT_FLOAT_EQ(banner->transform()->localScale().x, 0.85f);
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(banner->transform()->localScale().x, 1.0f);
}

} // namespace
