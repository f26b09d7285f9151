// Which scene texts get translated: labels, world texts and generated pictures' words whose text
// is a key of the sheet the localisation manager downloaded and parsed, whether the scene is
// built before or after the parse ends.

#include "game/scenes/SceneTexts.hpp"

#include "engine/core/Scene.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/Localization.hpp"
#include "game/localisation/LocalizeText.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/game/localisation/LocalisationTestSupport.hpp"

#include <gtest/gtest.h>

#include <string>

using engine::GameObject;
using engine::Prefs;
using game::Localization;
using game::LocalizeText;

namespace {

// Keys a naive comma split would miss (quoted, holding a comma) and one that is only in this
// download. "Close Shop" is a key of the shipped sheet but not of this one.
const std::string kSheet = "3=English,Arabic,Portuguese\r\n"
                           "\"Open Shop\",\xD8\xA7,Abrir loja\r\n"
                           "\"Hello, world\",\xD8\xA8,\"Ola, mundo\"\r\n"
                           "Only Downloaded,\xD8\xAC,So baixado\r\n";

const char* const kLabels[] = {"Open Shop", "Hello, world", "Only Downloaded", "Close Shop", "Not a key"};

struct SceneTextsTest : l10ntest::EngineFixture {
    int pauseMs = 0; ///< how long the server waits before answering
    l10ntest::LoopbackServer server{[this](const auto& c) {
        c.Pause(pauseMs);
        c.Respond(200, kSheet);
    }};
    l10ntest::ScopedEnv host{"SUPERMARKET_SHEET_HOST", server.Host()};

    SceneTextsTest() {
        Prefs::SetInt(game::SharedPref::myLanguage, 2);
        engine::SceneManager::Register(3, "Store", [](engine::Scene& scene) {
            for (const char* text : kLabels) GameObject::Create(text)->AddComponent<engine::Text>()->text = text;
            // Signs in the world and generated pictures (a toggle's word, a product's initials).
            GameObject::Create("Sign")->AddComponent<engine::WorldText>()->text = "Open Shop";
            GameObject::Create("Board")->AddComponent<engine::WorldText>()->text = "Hello, world";
            auto* assets = GameObject::Create("Assets")->AddComponent<game::StoreAssets>();
            assets->MakeSprite("Toggle", {}, "Only Downloaded");
            assets->MakeSprite("Initials", {}, "OS");
            game::LocalizeSceneTexts(scene);
        });
    }
    void StartManager() { GameObject::Create("Localization")->AddComponent<Localization>(); }
    bool Parsed() { return Localization::Instance() != nullptr && Localization::Instance()->sheetParsed(); }
    static engine::Text* Label(const char* name) { return GameObject::Find(name)->GetComponent<engine::Text>(); }
    static bool Marked(const char* name) { return GameObject::Find(name)->GetComponent<LocalizeText>() != nullptr; }
    static engine::WorldText* Sign(const char* name) { return GameObject::Find(name)->GetComponent<engine::WorldText>(); }
    static std::string Picture(std::size_t index) {
        return GameObject::Find("Assets")->GetComponent<game::StoreAssets>()->Sprites()[index]->label;
    }

    void ExpectTranslated() {
        EXPECT_EQ(Label("Open Shop")->text, "Abrir loja");
        EXPECT_EQ(Label("Hello, world")->text, "Ola, mundo");
        EXPECT_EQ(Label("Only Downloaded")->text, "So baixado");
        EXPECT_EQ(Label("Close Shop")->text, "Close Shop");
        EXPECT_FALSE(Marked("Close Shop")) << "not a key of the parsed sheet";
        EXPECT_FALSE(Marked("Not a key"));
        EXPECT_EQ(Sign("Sign")->text, "Abrir loja");
        EXPECT_EQ(Picture(0), "So baixado");
        EXPECT_EQ(Picture(1), "OS") << "not a key";
    }
};

TEST_F(SceneTextsTest, SceneBuiltAfterTheParseIsMarkedFromTheParsedSheet) {
    StartManager();
    ASSERT_TRUE(RunUntilReal([&] { return Parsed(); }));
    engine::SceneManager::LoadScene(3);
    Frames(2);
    for (const char* name : {"Open Shop", "Hello, world", "Only Downloaded"}) EXPECT_TRUE(Marked(name)) << name;
    ExpectTranslated();
    EXPECT_EQ(Sign("Board")->text, "Ola, mundo");
}

TEST_F(SceneTextsTest, SceneBuiltDuringTheDownloadIsMarkedWhenTheParseEnds) {
    pauseMs = 200;
    StartManager();
    engine::SceneManager::LoadScene(3);
    Frames(2);
    ASSERT_FALSE(Parsed());
    EXPECT_FALSE(Marked("Open Shop"));
    // Code rewrites one label meanwhile: it is no longer the scene's text and stays as set.
    Label("Hello, world")->text = "Shown by code";
    Sign("Board")->text = "Shown by code";
    EXPECT_EQ(Sign("Sign")->text, "Open Shop");
    EXPECT_EQ(Picture(0), "Only Downloaded");

    ASSERT_TRUE(RunUntilReal([&] { return Parsed(); }));
    Frames(2);
    EXPECT_EQ(Sign("Sign")->text, "Abrir loja");
    EXPECT_EQ(Sign("Board")->text, "Shown by code");
    EXPECT_EQ(Picture(0), "So baixado");
    EXPECT_EQ(Label("Open Shop")->text, "Abrir loja");
    EXPECT_EQ(Label("Only Downloaded")->text, "So baixado");
    EXPECT_EQ(Label("Hello, world")->text, "Shown by code");
    EXPECT_FALSE(Marked("Hello, world"));
    EXPECT_FALSE(Marked("Close Shop"));
}

TEST_F(SceneTextsTest, WithoutAnySheetLabelsStayAsBuilt) {
    l10ntest::RefusingPort offline;
    l10ntest::ScopedEnv offlineHost("SUPERMARKET_SHEET_HOST", offline.Host());
    StartManager();
    engine::SceneManager::LoadScene(3);
    ASSERT_TRUE(RunUntilReal([&] { return log.Contains("Was not able to download data or retrieve stale data."); }));
    Frames(3);
    for (const char* name : kLabels) EXPECT_EQ(Label(name)->text, name);
    EXPECT_EQ(Sign("Sign")->text, "Open Shop");
    EXPECT_EQ(Picture(0), "Only Downloaded");
}

} // namespace
