// The store's HUD as a player reads it: every label inside its box in each language and at a
// desktop and a phone size, the counters' icons beside their numbers, light texts with an edge.

#include "game/scenes/StoreHud.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Font.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "game/localisation/CSVDownloader.hpp"
#include "game/localisation/SheetParser.hpp"
#include "tests/support/SheetTexts.hpp"
#include "game/scenes/MenuScene.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/services/AdOverlay.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Indices the two scenes are registered under here; Register and LoadScene have to be given the
// same one.
constexpr int MenuScene = 2;
constexpr int StoreScene = 3;

using test::SheetTexts;

// Loads the store once per test. Members are built in this order and destroyed in reverse, so the
// preferences scope and the log capture outlive the engine that runs between them.
class StoreHudTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    FontAtlas font;

    void SetUp() override {
        std::string error;
        // Nothing can be measured without a font, so the test is skipped rather than failed. The
        // skip returns from SetUp before a scene is loaded, and the test body does not run.
        if (!font.Load(FontAtlas::DefaultFontPath(), error)) GTEST_SKIP() << error;
        SceneManager::Register(StoreScene, "Store", game::BuildStoreScene);
        SceneManager::LoadScene(StoreScene);
        engine.Frame();
        engine.Frame();
    }
    // The screen size is set through a static call and would outlast the test, so the phone size
    // used below is undone for whatever test runs next.
    void TearDown() override { Screen::SetSize(1920, 1080); }

    /// Every label on the store's screen canvases, shown or not.
    std::vector<Text*> Labels() {
        std::vector<Text*> labels;
        engine.ForEachRoot([&](GameObject* root) {
            // A root already marked destroyed can still be visited; its labels must not be
            // measured with those of the current scene.
            if (root->IsDestroyed()) return;
            for (Text* label : root->GetComponentsInChildren<Text>(true)) {
                // Labels with no canvas or on another kind of canvas are left out, since the check
                // below compares text with a box in screen pixels.
                const Canvas* canvas = label->rectTransform()->canvas();
                if (canvas && canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) labels.push_back(label);
            }
        });
        return labels;
    }

    /// Lays each label of the loaded scenes out in each language at a desktop and a phone size.
    void ExpectEveryLabelFits() {
        const auto sheet = SheetTexts();
        ASSERT_FALSE(sheet.empty());
        const std::vector<Text*> labels = Labels();
        // Guards against an empty pass: with no labels found, the loops below would check nothing
        // and succeed.
        ASSERT_GT(labels.size(), 30u);
        const char* languages[] = {"English", "Arabic", "Portuguese"};
        for (const Vector2 size : {Vector2(1280, 720), Vector2(800, 450)}) {
            // No frame runs after the size change, so the rect and the scale read below must
            // already follow the new size.
            Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
            for (std::size_t language = 0; language < 3; ++language) {
                for (Text* label : labels) {
                    // The label's current text serves as the sheet key, so the labels have to be
                    // still untranslated. Texts that are not keys, such as numbers, and labels
                    // that do not shrink are passed over.
                    auto row = sheet.find(label->text);
                    if (row == sheet.end() || !label->shrinkToFit) continue;
                    const Rect box = label->rectTransform()->ScreenRect();
                    TextLayoutSettings st;
                    // The font size is in canvas units and the box in pixels, so the size is
                    // scaled first. A size of 40 at a scale of 0.5 asks for 20 pixels, and the
                    // text must then be drawn at 14 or more.
                    st.size = static_cast<float>(label->fontSize) * label->rectTransform()->UnitsToPixels().y;
                    st.boxMin = box.min();
                    st.boxSize = box.size();
                    st.wrap = label->horizontalOverflow == HorizontalWrapMode::Wrap;
                    st.truncate = label->verticalOverflow == VerticalWrapMode::Truncate;
                    st.shrinkToFit = true;
                    // Lays the translation out directly instead of switching the game's language;
                    // the index follows the column order of SheetTexts, which the languages array
                    // repeats.
                    const TextLayoutResult layout = LayoutText(font, row->second[language], st);
                    // Shrinking a little is how a longer translation fits; a box far too small
                    // for its text would make it unreadable.
                    EXPECT_TRUE(layout.fits && layout.sizeUsed >= st.size * 0.7f)
                        << label->gameObject()->name << " under " << label->transform()->parent()->gameObject()->name
                        << ": \"" << row->first << "\" in " << languages[language] << " at " << size.x << "x" << size.y
                        << " is drawn at " << layout.sizeUsed / st.size * 100.0f << "% of its size"
                        << (layout.fits ? "" : " and still does not fit");
                }
            }
    }
    }

    GameObject* Find(std::string_view path) { return test::FindByPath(engine, path); }
};

TEST_F(StoreHudTest, EveryLabelFitsItsBoxInEachLanguageAndSize) { ExpectEveryLabelFits(); }

// SetUp has already loaded the store, so the menu is registered and loaded after it, and the label
// search then runs on what the engine holds two frames later.
TEST_F(StoreHudTest, EveryMenuLabelFitsItsBoxInEachLanguageAndSize) {
    SceneManager::Register(MenuScene, "Menu", game::BuildMenuScene);
    SceneManager::LoadScene(MenuScene);
    engine.Frame();
    engine.Frame();
    ExpectEveryLabelFits();
}

TEST_F(StoreHudTest, EachCounterHasItsIconOnItsLeft) {
    for (const char* counter : {"Cash", "Light", "Boosters"}) {
        GameObject* icon = Find(std::string("HUD/Top Bar/") + counter + " Icon");
        GameObject* number = Find(std::string("HUD/Top Bar/") + counter);
        ASSERT_NE(icon, nullptr) << counter;
        ASSERT_NE(number, nullptr) << counter;
        const Rect i = icon->GetComponent<RectTransform>()->ScreenRect();
        const Rect n = number->GetComponent<RectTransform>()->ScreenRect();
        // Compares the icon's right edge with the number's left edge: an icon at 100 that is 40
        // wide needs the number to start at 140 or later. Touching is allowed.
        EXPECT_LE(i.x + i.width, n.x) << counter << ": the icon is left of the number, not over it";
        EXPECT_NEAR(i.center().y, n.center().y, 1.0f) << counter << ": on the number's line";
        EXPECT_FALSE(icon->GetComponentsInChildren<Image>().empty()) << counter;
    }
}

// The medium rectangle shows in the bottom-right corner while the pause or settings panel is up:
// at no screen shape may it hide a control of the panel. Under them, nothing else takes a tap.
TEST_F(StoreHudTest, TheMediumRectangleHidesNoControlOfThePanelsItIsShownWith) {
    game::AdOverlay* overlay = game::AdOverlay::Build(nullptr);
    GameObject* mrec = overlay->transform()->Find("MRec")->gameObject();
    mrec->SetActive(true);
    std::vector<GameObject*> panels = {Find("HUD/Pause Panel"), Find("HUD/Settings Panel")};
    for (GameObject* panel : panels) ASSERT_NE(panel, nullptr);
    const Vector2 sizes[] = {{800, 450}, {1280, 720}, {1920, 1080}, {2400, 1080}, {2340, 1080}, {1024, 768}, {1280, 800}};
    for (GameObject* panel : panels) {
        panel->SetActive(true);
        const std::vector<Selectable*> controls = panel->GetComponentsInChildren<Selectable>();
        ASSERT_FALSE(controls.empty()) << panel->name;
        for (const Vector2 size : sizes) {
            Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
            const Rect ad = mrec->GetComponent<RectTransform>()->ScreenRect();
            for (Selectable* control : controls) {
                const Rect r = control->GetComponent<RectTransform>()->ScreenRect();
                const bool overlaps = r.x < ad.x + ad.width && ad.x < r.x + r.width && r.y < ad.y + ad.height &&
                                      ad.y < r.y + r.height;
                EXPECT_FALSE(overlaps) << panel->name << "/" << control->gameObject()->name << " at " << size.x << "x"
                                       << size.y;
            }
        }
        Screen::SetSize(1920, 1080);

        // Over a payment panel: its OK, which the rectangle may hide, takes no tap while the panel is up.
        GameObject* cash = Find("HUD/Cash Panel");
        cash->SetActive(true);
        Button* ok = Find("HUD/Cash Panel/OK")->GetComponent<Button>();
        Component* top =
            engine.GetService<EventSystem>().RaycastTop(ok->GetComponent<RectTransform>()->ScreenRect().center());
        EXPECT_TRUE(top && EventSystem::FindHandler(top->gameObject()) != ok) << panel->name << " lets a tap through";
        cash->SetActive(false);
        panel->SetActive(false);
    }
}

TEST_F(StoreHudTest, LightTextsOnTheHudHaveADarkEdge) {
    for (const char* path : {"HUD/Controls/Move Hint/Text", "HUD/Controls/Turn Hint/Text", "HUD/Controls/Move Hint/Desktop Text",
                             "HUD/Controls/Turn Hint/Desktop Text", "HUD/Top Bar/Level Text",
                             "HUD/Top Bar/XP Text", "HUD/Top Bar/Cash"}) {
        GameObject* object = Find(path);
        ASSERT_NE(object, nullptr) << path;
        const Text* text = object->GetComponent<Text>();
        ASSERT_NE(text, nullptr) << path;
        EXPECT_GT(text->outlineColor.a, 0.5f) << path;
        // The three channels are summed, so 0.1 each (0.3) counts as dark and 0.2 each (0.6) does
        // not. The alpha check before it rules out an edge too faint to help.
        EXPECT_LT(text->outlineColor.r + text->outlineColor.g + text->outlineColor.b, 0.5f) << path;
    }
}

} // namespace
