/*
 * Checks how XPManager turns gained points into a level, a bar fill and captions, and how it saves
 * them. Make builds the HUD and wires the manager, and the first engine.Frame() runs Start, so
 * saved values a test wants loaded must be stored before that frame. After that GainXP adds
 * points, updates the level and redraws, while RefreshHUD only redraws from fields a test has set
 * by hand.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "game/progression/XPManager.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;
using game::XPManager;

namespace {

class XP : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    XPManager* xp = nullptr;
    Image* bar = nullptr;
    Text* level = nullptr;
    Text* points = nullptr;

    // Entry n of the thresholds is the XP at which level n begins. Only the number of store levels
    // matters here, so the entries are all zero.
    void Make(std::vector<std::int32_t> thresholds, int storeLevels) {
        GameObject* hud = GameObject::Create("HUD");
        bar = GameObject::Create("Bar", hud->transform())->AddComponent<Image>();
        level = GameObject::Create("Level", hud->transform())->AddComponent<Text>();
        points = GameObject::Create("Points", hud->transform())->AddComponent<Text>();
        // Lives until Make returns, so the manager's lifecycle calls wait until its fields are
        // filled in.
        DeferLifecycle hold;
        xp = GameObject::Create("XPManager")->AddComponent<XPManager>();
        xp->progressBar = bar;
        xp->progressText = level;
        xp->xpTxt = points;
        xp->XPThresholds = std::move(thresholds);
        xp->StoreLevels.assign(static_cast<std::size_t>(storeLevels), 0);
    }
};

TEST_F(XP, GainsMoveThroughTheLevelsAndAreSaved) {
    Make({0, 100, 250}, 2);
    engine.Frame(); // Start
    EXPECT_EQ(points->text, "0 / 100 points");
    EXPECT_EQ(level->text, "Store Level 0");
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);

    // The steps build on each other, so their order matters. After the first, 150 XP lies a third
    // of the way from 100 to 250: (150 - 100) / (250 - 100). The last reaches 250, the top
    // threshold, where the bar is full and the text drops the "next" figure.
    const struct {
        int gain;
        int level;
        float fill;
        const char* levelText;
        const char* pointsText;
    } steps[] = {
        {150, 1, 1.0f / 3.0f, "Store Level 1", "150 / 250 points"},
        {0, 1, 1.0f / 3.0f, "Store Level 1", "150 / 250 points"},
        {100, 2, 1.0f, "Store Level Maxed 2", "250 XP"},
    };
    for (const auto& s : steps) {
        xp->GainXP(s.gain);
        EXPECT_EQ(xp->currentLevel, s.level);
        EXPECT_FLOAT_EQ(bar->fillAmount(), s.fill);
        EXPECT_EQ(level->text, s.levelText);
        EXPECT_EQ(points->text, s.pointsText);
        EXPECT_EQ(Prefs::GetInt("PlayerXP"), xp->currentXP);
        EXPECT_EQ(Prefs::GetInt("PlayerLevel"), s.level);
    }
}

TEST_F(XP, CrossingTwoThresholdsAtOnceAndCaptionsPerLanguage) {
    Make({0, 10, 20, 40}, 3);
    Prefs::SetInt("myLanguage", 2);
    engine.Frame();
    // 25 passes both 10 and 20 in one gain. The later gains reach only 27, short of 40, so the
    // level stays at 2 and just the language can change the caption.
    xp->GainXP(25);
    EXPECT_EQ(xp->currentLevel, 2);
    EXPECT_EQ(level->text, "Nível da loja 2");
    Prefs::SetInt("myLanguage", 7); // unknown: the caption stays
    xp->GainXP(1);
    EXPECT_EQ(level->text, "Nível da loja 2");
    Prefs::SetInt("myLanguage", 1);
    xp->GainXP(1);
    EXPECT_FALSE(level->text.empty());
    EXPECT_NE(level->text.find("\xD9\xA2"), std::string::npos); // the digit 2 as Arabic-Indic
}

TEST_F(XP, StoredValuesWinAndFaultyTablesNeverDivideByZeroOrReadPastTheEnd) {
    Prefs::SetInt("PlayerXP", 120);
    Prefs::SetInt("PlayerLevel", 1);
    Make({0, 100, 100, 300}, 3);
    engine.Frame();
    EXPECT_EQ(xp->currentXP, 120);
    // A gain of nothing still works out the level again. The bar then runs from 100 to 300, so 120
    // XP fills a tenth of it.
    xp->GainXP(0); // level 2 has the same threshold as level 1
    EXPECT_EQ(xp->currentLevel, 2);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.1f);
    xp->XPThresholds = {0, 50, 50};
    xp->currentLevel = 1;
    xp->RefreshHUD(); // equal thresholds: full, not a division by zero
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    // Level 1 now lies outside the one-entry table, so neither its own threshold nor the next can
    // be read.
    xp->XPThresholds = {0};
    xp->RefreshHUD(); // no next threshold: shown as maxed
    EXPECT_EQ(points->text, "120 XP");
}

TEST_F(XP, AnEditedSaveNearTheIntLimitsSaturatesInsteadOfWrapping) {
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    Prefs::SetInt("PlayerXP", Max - 10);
    Make({0, 100, 250}, 5);
    engine.Frame();
    // Max - 10 + 25 does not fit 32 bits, so the sum has to stop at Max. No level was saved, so it
    // climbs from 0 to 2, the last level with a threshold, although there are five store levels.
    xp->GainXP(25);
    EXPECT_EQ(xp->currentXP, Max);
    EXPECT_EQ(xp->currentLevel, 2) << "the level keeps following the XP";
    EXPECT_EQ(Prefs::GetInt("PlayerXP"), Max);
    xp->GainXP(Max);
    EXPECT_EQ(xp->currentXP, Max);

    // A saved XP far below its saved level's threshold: the difference does not fit 32 bits,
    // and wrapped round it would show a full bar.
    xp->currentXP = std::numeric_limits<std::int32_t>::min();
    xp->currentLevel = 1;
    xp->RefreshHUD();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.0f);
}

} // namespace
