// The store's screen and the menu as a player of each language reads them. In Arabic they are
// mirrored as a right-to-left screen is: captions on the right with their values on their left,
// rows and lists aligned right, the buttons of a row in the other order, bars filling from the
// right; the stick, the hand button and the card keypad stay as they are. Every text the game
// writes itself (a counter with its number, a price offer, a product's initials) is translated
// from the project's translation sheet.

#include "engine/core/Engine.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/DropdownHandler.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/ScreenDirection.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/progression/XPManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/services/AdOverlay.hpp"
#include "game/shelves/GreenShelfBuyHandler.hpp"
#include "tests/game/localisation/LocalisationTestSupport.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <string>

using engine::ArabicShaper;
using engine::GameObject;
using engine::Prefs;
using engine::Rect;

namespace {

/// The game's scenes with the localisation manager reading the project's sheet (through the
/// file address the default settings give), the shop already named.
struct Screens : l10ntest::EngineFixture {
    void Open(int scene, game::CurrentLanguage language, bool named = true) {
        Prefs::SetInt(game::SharedPref::myLanguage, static_cast<int>(language));
        if (named) Prefs::SetString(game::SharedPref::MarketName, "SOUQ");
        game::RegisterScenes();
        if (!game::Localization::Instance())
            GameObject::Create("Localization")->AddComponent<game::Localization>();
        ASSERT_TRUE(RunUntilReal([] { return game::Localization::Instance()->sheetParsed(); }));
        engine::SceneManager::LoadScene(scene);
        Frames(3);
    }
    void TearDown() override { engine::Screen::SetSize(1920, 1080); }

    GameObject* Find(std::string_view path) {
        GameObject* found = test::FindByPath(engine, path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    Rect At(std::string_view path) {
        GameObject* found = Find(path);
        return found ? found->GetComponent<engine::RectTransform>()->ScreenRect() : Rect{};
    }
    std::string TextOf(std::string_view path) {
        GameObject* found = Find(path);
        if (!found) return {};
        if (auto* label = found->GetComponent<engine::Text>()) return label->text;
        if (auto* sign = found->GetComponent<engine::WorldText>()) return sign->text;
        return {};
    }
};

/// Two things side by side: `first` is on the left in a left-to-right screen.
struct Pair {
    const char* what;
    const char* first;
    const char* second;
};

// Captions before their values, and buttons of a row, as written for a left-to-right screen.
const Pair kMirrored[] = {
    {"laptop: items per box", "HUD/Laptop Panel/Products/Viewport/Content/Flour/Items Caption",
     "HUD/Laptop Panel/Products/Viewport/Content/Flour/Items"},
    {"laptop: item price", "HUD/Laptop Panel/Products/Viewport/Content/Flour/Item Price Caption",
     "HUD/Laptop Panel/Products/Viewport/Content/Flour/Item Price"},
    {"laptop: a row's picture before its name", "HUD/Laptop Panel/Products/Viewport/Content/Flour/Picture",
     "HUD/Laptop Panel/Products/Viewport/Content/Flour/Name"},
    {"laptop: the cart's boxes", "HUD/Laptop Panel/Cart/Boxes Caption", "HUD/Laptop Panel/Cart/Boxes"},
    {"laptop: clear before buy", "HUD/Laptop Panel/Cart/Clear", "HUD/Laptop Panel/Cart/Buy"},
    {"cash panel: the total", "HUD/Cash Panel/Total Caption", "HUD/Cash Panel/Total"},
    {"cash panel: reset before OK", "HUD/Cash Panel/Reset", "HUD/Cash Panel/OK"},
    {"cash panel: the largest note first", "HUD/Cash Panel/Give 10", "HUD/Cash Panel/Give 5"},
    {"card panel: the amount", "HUD/Card Panel/Giving Caption", "HUD/Card Panel/Giving"},
    {"card panel: reset before OK", "HUD/Card Panel/Reset", "HUD/Card Panel/OK"},
    {"bank: what the player has", "HUD/Not Enough Cash/Cash Row/Caption", "HUD/Not Enough Cash/Cash Row/Amount"},
    {"settings: a slider's caption", "HUD/Settings Panel/Music Slider Caption", "HUD/Settings Panel/Music Slider"},
    {"price panel: close, boost, save", "HUD/Price Panel/Close", "HUD/Price Panel/Save"},
    {"top bar: a counter's icon", "HUD/Top Bar/Cash Icon", "HUD/Top Bar/Cash"},
    {"top bar: the counters before the pause button", "HUD/Top Bar/Counters", "HUD/Top Bar/Pause Button"},
};
// What keeps its sides: the thumbs' controls, the keypad's digits and the next-day button.
const Pair kKept[] = {
    {"the stick left of the hand button", "HUD/Controls/Joystick", "HUD/Controls/Hand Button"},
    {"keypad: 1 before 2", "HUD/Card Panel/Key 1", "HUD/Card Panel/Key 2"},
    {"keypad: 0 before Del", "HUD/Card Panel/Key 0", "HUD/Card Panel/Delete"},
};

bool LeftOf(const Rect& a, const Rect& b) { return a.center().x < b.center().x; }

TEST_F(Screens, ArabicMirrorsTheStoreButNotTheThumbControlsNorTheKeypad) {
    Open(game::StoreScene, game::CurrentLanguage::Arabic);
    ASSERT_TRUE(Find("HUD")->GetComponent<engine::Canvas>()->rightToLeft);
    for (const auto size : {engine::Vector2(1280, 720), engine::Vector2(800, 450)}) {
        engine::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        for (const bool arabic : {false, true}) {
            game::ApplyScreenDirection(arabic ? game::CurrentLanguage::Arabic : game::CurrentLanguage::English);
            const std::string where = std::string(arabic ? "Arabic" : "English") + " at " + std::to_string(int(size.x));
            for (const Pair& p : kMirrored) {
                const Rect first = At(p.first), second = At(p.second);
                EXPECT_TRUE(arabic ? LeftOf(second, first) : LeftOf(first, second)) << p.what << " in " << where;
            }
            for (const Pair& p : kKept) EXPECT_TRUE(LeftOf(At(p.first), At(p.second))) << p.what << " in " << where;
            // The thumbs' controls stay at the screen's edges they were made for.
            EXPECT_LT(At("HUD/Controls/Joystick").center().x, size.x * 0.5f) << where;
            EXPECT_GT(At("HUD/Controls/Hand Button").center().x, size.x * 0.5f) << where;
            // The next-day button is placed against the counter's view, which no language mirrors.
            EXPECT_LT(At("HUD/Next Day Panel/Next Day Button").center().x, size.x * 0.5f) << where;
        }
    }
    // Lists and rows align right; so does a caption, against its value on its left.
    for (const char* path : {"HUD/Laptop Panel/Products/Viewport/Content/Flour/Name", "HUD/Cash Panel/Total Caption",
                             "HUD/Laptop Panel/Cart Lines", "HUD/Delivery Display/Title"})
        EXPECT_EQ(Find(path)->GetComponent<engine::Text>()->ShownAlignment(), engine::TextAnchor::MiddleRight) << path;
    EXPECT_EQ(Find("HUD/Cash Panel/Total")->GetComponent<engine::Text>()->ShownAlignment(), engine::TextAnchor::MiddleLeft);
    // The XP bar fills from the right.
    auto* bar = Find("HUD/Top Bar/XP Bar")->GetComponent<engine::Image>();
    bar->SetFillAmount(0.25f);
    const Rect whole = At("HUD/Top Bar/XP Bar"), filled = bar->FilledPart(whole);
    EXPECT_NEAR(filled.x + filled.width, whole.x + whole.width, 0.01f);
}

// The ad network's rectangle keeps its corner while the pause or settings panel it comes with is
// mirrored: it must still hide none of their controls.
TEST_F(Screens, TheMediumRectangleHidesNoControlOfAMirroredPanel) {
    Open(game::StoreScene, game::CurrentLanguage::Arabic);
    GameObject* mrec = game::AdOverlay::Build(nullptr)->transform()->Find("MRec")->gameObject();
    mrec->SetActive(true);
    game::ApplyScreenDirection(game::CurrentLanguage::Arabic);
    const Rect screenSizes[] = {{0, 0, 800, 450}, {0, 0, 1280, 720}, {0, 0, 2340, 1080}, {0, 0, 1024, 768}};
    for (const char* path : {"HUD/Pause Panel", "HUD/Settings Panel"}) {
        GameObject* panel = Find(path);
        panel->SetActive(true);
        for (const Rect& screen : screenSizes) {
            engine::Screen::SetSize(static_cast<int>(screen.width), static_cast<int>(screen.height));
            const Rect ad = mrec->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_GT(ad.center().x, screen.width * 0.5f) << "the rectangle stays bottom right";
            for (engine::Selectable* control : panel->GetComponentsInChildren<engine::Selectable>()) {
                const Rect r = control->GetComponent<engine::RectTransform>()->ScreenRect();
                const bool overlaps = r.x < ad.x + ad.width && ad.x < r.x + r.width && r.y < ad.y + ad.height &&
                                      ad.y < r.y + r.height;
                EXPECT_FALSE(overlaps) << path << "/" << control->gameObject()->name << " at " << screen.width;
            }
        }
        panel->SetActive(false);
    }
}

TEST_F(Screens, PickingArabicInTheMenuMirrorsItAtOnceAndPickingEnglishPutsItBack) {
    Open(game::MenuScene, game::CurrentLanguage::English);
    auto* dropdown = Find("MenuCanvas/LanguageDropdown")->GetComponent<engine::Dropdown>();
    const Rect english = At("MenuCanvas/SettingsButton");
    EXPECT_LT(english.center().x, 960.0f);
    dropdown->SetValue(1);
    EXPECT_TRUE(Find("MenuCanvas")->GetComponent<engine::Canvas>()->rightToLeft);
    const Rect arabic = At("MenuCanvas/SettingsButton");
    EXPECT_NEAR(arabic.x, 1920.0f - english.x - english.width, 0.01f) << "the settings button moves to the right";
    EXPECT_EQ(TextOf("MenuCanvas/Title"), ArabicShaper::Shape("سوبرماركت"));
    dropdown->SetValue(0);
    EXPECT_FALSE(Find("MenuCanvas")->GetComponent<engine::Canvas>()->rightToLeft);
    EXPECT_NEAR(At("MenuCanvas/SettingsButton").x, english.x, 0.01f);
}

// The texts the game writes with a number or a price in them, in Arabic and in Portuguese.
TEST_F(Screens, TheTextsTheGameWritesAreTranslatedFromTheSheet) {
    struct Case {
        game::CurrentLanguage language;
        std::string day, morning, afternoon, points, lockedUnit, offer, flourInitials, breadInitials, shopSign;
    };
    auto ar = [](const char* logical) { return ArabicShaper::Shape(logical); };
    const Case cases[] = {
        {game::CurrentLanguage::Arabic, ar("اليوم : 1"), ar("الوقت : 10:00 ص"), ar("الوقت : 02:00 م"), ar("0 / 60 نقطة"),
         ar("مستوى المتجر 2"),
         ar("يمكنك شراء هذا الرف مقابل 250$"), ar("ق") + ar("د"), ar("م") + ar("خ"), ar("متجر الملابس")},
        {game::CurrentLanguage::Portuguese, "DIA : 1", "Hora : 10:00 AM", "Hora : 02:00 PM", "0 / 60 pontos", "Nível da loja 2",
         "Você pode comprar esta prateleira por 250$", "Fa", "PF", "LOJA DE ROUPAS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(game::ToString(c.language));
        Prefs::SetInt(game::XPManager::LevelKey, 0);
        Open(game::StoreScene, c.language, false); // unnamed: the storefront shows the default name
        EXPECT_EQ(TextOf("HUD/Day Panel/Day"), c.day);
        EXPECT_EQ(game::LightingManager::ClockText(0.0f), c.morning);
        EXPECT_EQ(game::LightingManager::ClockText(9.6f), c.afternoon); // four tenths of the day: 2 PM
        EXPECT_EQ(TextOf("HUD/Top Bar/XP Text"), c.points);
        EXPECT_EQ(TextOf("Locked Slots/LockedSlot1/Level"), c.lockedUnit);
        EXPECT_EQ(TextOf("Building/Shop Name Board/Shop Name"), c.shopSign);
        Prefs::SetInt(game::XPManager::LevelKey, 2);
        Find("Locked Slots/LockedSlot1")->GetComponent<game::GreenShelfBuyHandler>()->Offer();
        EXPECT_EQ(TextOf("HUD/Buy Shelf Panel/Cash"), c.offer);
        const std::string content = "HUD/Laptop Panel/Products/Viewport/Content/";
        EXPECT_EQ(Find(content + "Flour/Picture")->GetComponent<engine::Image>()->sprite->label, c.flourInitials);
        EXPECT_EQ(Find(content + "SlicedBread/Picture")->GetComponent<engine::Image>()->sprite->label, c.breadInitials);
    }
}

} // namespace
