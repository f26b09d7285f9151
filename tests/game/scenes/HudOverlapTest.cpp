// What the store's HUD and the menu show together, as a player meets them: no text lies over
// another text or a button, and no panel or strip that holds text lies over a text or button
// of anything else, in each language at a desktop's, a small phone's and a wide phone's size.
// Texts are measured as drawn (their lines, after wrapping and shrinking), and the texts that
// code writes are tried with every line they can show. That each label fits its own box is
// StoreHudTest's.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Font.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/frontend/GiveWayToPanels.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/localisation/CSVDownloader.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "game/localisation/SheetParser.hpp"
#include "tests/support/SheetTexts.hpp"
#include "game/scenes/MenuScene.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int MenuScene = 2;
constexpr int StoreScene = 3;
const char* const Languages[] = {"English", "Arabic", "Portuguese"};
/// Canvas units of air a drawn line keeps from anything else.
constexpr float TextGapUnits = 6.0f;

using test::SheetTexts;

bool Overlap(const Rect& a, const Rect& b) {
    // Edges that meet are no overlap; a pixel's rounding neither.
    constexpr float Slack = 0.5f;
    return a.x + a.width - Slack > b.x && b.x + b.width - Slack > a.x && a.y + a.height - Slack > b.y &&
           b.y + b.height - Slack > a.y;
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const Vector2 lo = glm::max(a.min(), b.min());
    const Vector2 hi = glm::min(a.max(), b.max());
    if (hi.x <= lo.x || hi.y <= lo.y) return std::nullopt;
    return Rect::MinMax(lo, hi);
}

std::string Describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << static_cast<int>(r.x) << ", " << static_cast<int>(r.y) << ") " << static_cast<int>(r.width) << "x"
        << static_cast<int>(r.height);
    return out.str();
}

/// The object's path under its root, for messages.
std::string PathOf(const GameObject* object) {
    std::string path = object->name;
    for (const Transform* t = object->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
    return path;
}

/// What a state of the screen shows: the objects shown (their parents too) and those hidden in them.
struct ScreenState {
    const char* name;
    std::vector<std::string> shown;
    std::vector<std::string> hidden = {};
};

class HudOverlapTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    FontAtlas font;
    std::map<std::string, std::vector<std::string>> sheet = SheetTexts();

    void SetUp() override {
        std::string error;
        if (!font.Load(FontAtlas::DefaultFontPath(), error)) GTEST_SKIP() << error;
        ASSERT_FALSE(sheet.empty());
    }
    void TearDown() override { Screen::SetSize(1920, 1080); }

    void Load(int scene, SceneBuilder build, const char* name) {
        SceneManager::Register(scene, name, build);
        SceneManager::LoadScene(scene);
        engine.Frame();
        engine.Frame();
    }

    GameObject* Find(std::string_view path) { return test::FindByPath(engine, path); }

    static bool WrittenByCode(const Text& text) {
        const std::string path = PathOf(text.gameObject());
        return path == "HUD/Tutorial Box/Text" || path == "HUD/Instruction/Text" || path == "HUD/Delivery Display/Time Text";
    }

    /// Every line the text may show in `language`: what code writes into it, else its own text
    /// translated by the sheet.
    std::vector<std::string> Lines(const Text& text, std::size_t language) {
        const std::string path = PathOf(text.gameObject());
        if (path == "HUD/Tutorial Box/Text" || path == "HUD/Instruction/Text") {
            // The box takes every built-in text; the banner all but the tutorial's stage texts,
            // whose keys are ids.
            std::vector<std::string> lines;
            for (std::size_t i = 0; i < game::LocalizationManager::KeyCount(); ++i) {
                const std::string_view key = game::LocalizationManager::KeyAt(i);
                if (path == "HUD/Instruction/Text" && key.find(' ') == std::string_view::npos && key.find('_') != std::string_view::npos)
                    continue;
                lines.push_back(game::LocalizationManager::GetTranslation(key, static_cast<int>(language)));
            }
            if (path == "HUD/Tutorial Box/Text") // a locked unit's terms
                lines.push_back("Upgrade your store level to 40 and 25000 cash to purchase this shelf.");
            return lines;
        }
        if (path == "HUD/Delivery Display/Time Text") {
            Prefs::SetInt("myLanguage", static_cast<int>(language));
            return {game::PendingDelivery::DisplayText(3.0f * 3600.0f * 3.0f + 59.0f * 60.0f * 3.0f)};
        }
        auto row = sheet.find(text.text);
        return {row == sheet.end() ? text.text : row->second[language]};
    }

    /// The lines as drawn: the box round the glyphs, or nothing for an empty text. `fits` tells
    /// whether they fit the label's box at 70 % of its size or more.
    std::optional<Rect> Drawn(const Text& text, const std::string& line, bool* fits = nullptr) {
        const RectTransform* rt = text.rectTransform();
        TextLayoutSettings st;
        st.size = static_cast<float>(text.fontSize) * rt->UnitsToPixels().y;
        const Rect box = rt->ScreenRect();
        st.boxMin = box.min();
        st.boxSize = box.size();
        st.alignment = text.alignment;
        st.wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap;
        st.truncate = text.verticalOverflow == VerticalWrapMode::Truncate;
        st.lineSpacing = text.lineSpacing;
        st.rightToLeft = text.rightToLeft;
        st.shrinkToFit = text.shrinkToFit;
        const TextLayoutResult layout = LayoutText(font, line, st);
        if (fits) *fits = layout.fits && layout.sizeUsed >= st.size * 0.7f;
        std::optional<Rect> drawn;
        for (const GlyphQuad& q : layout.quads) {
            const Rect r = Rect::MinMax(q.min, q.max);
            drawn = drawn ? Rect::MinMax(glm::min(drawn->min(), r.min()), glm::max(drawn->max(), r.max())) : r;
        }
        return drawn;
    }

    /// The part of `object`'s rectangle on screen: inside every clipping parent, faded in.
    std::optional<Rect> Seen(const GameObject* object) {
        if (!object->activeInHierarchy() || CanvasGroup::StateAt(object).alpha <= 0.0f) return std::nullopt;
        const auto* rt = object->GetComponent<RectTransform>();
        if (!rt) return std::nullopt;
        std::optional<Rect> seen = rt->ScreenRect();
        for (const Transform* t = object->transform()->parent(); t && seen; t = t->parent())
            if (t->gameObject()->GetComponent<RectMask>())
                if (const auto* mask = t->gameObject()->GetComponent<RectTransform>()) seen = Intersect(*seen, mask->ScreenRect());
        return seen;
    }

    /// Shows exactly what `state` lists under the root `rootName`, with the faded groups in view.
    void Show(const char* rootName, const ScreenState& state) {
        GameObject* root = Find(rootName);
        ASSERT_NE(root, nullptr);
        for (Transform* child : root->transform()->children()) child->gameObject()->SetActive(false);
        for (const std::string& path : state.shown) {
            GameObject* object = Find(path);
            ASSERT_NE(object, nullptr) << path;
            for (Transform* t = object->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
        }
        for (const std::string& path : state.hidden) {
            GameObject* object = Find(path);
            ASSERT_NE(object, nullptr) << path;
            object->SetActive(false);
        }
        for (CanvasGroup* group : root->GetComponentsInChildren<CanvasGroup>(true)) group->alpha = 1.0f;
        // What steps aside for an open panel does so as at the end of a frame.
        for (game::GiveWayToPanels* giveWay : root->GetComponentsInChildren<game::GiveWayToPanels>()) giveWay->LateUpdate();
    }

    struct Element {
        const GameObject* object;
        Rect rect;
    };

    void ExpectNoOverlap(const char* rootName, const ScreenState& state) {
        GameObject* root = Find(rootName);
        ASSERT_NE(root, nullptr);
        std::vector<std::pair<GameObject*, bool>> before;
        auto remember = [&](auto& self, Transform* t) -> void {
            before.emplace_back(t->gameObject(), t->gameObject()->activeSelf());
            for (Transform* child : t->children()) self(self, child);
        };
        remember(remember, root->transform());
        Check(root, state);
        for (auto& [object, active] : before) object->SetActive(active);
    }

    void Check(GameObject* root, const ScreenState& state) {
        Show(root->name.c_str(), state);
        const Vector2 sizes[] = {{1280, 720}, {800, 450}, {2340, 1080}};
        for (const Vector2 size : sizes) {
            Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
            const Rect screen{0.0f, 0.0f, size.x, size.y};
            std::vector<Element> buttons;
            std::vector<Element> boxes;
            std::vector<const Text*> texts;
            for (const Selectable* s : root->GetComponentsInChildren<Selectable>()) {
                const Graphic* look = s->targetGraphic.get();
                if (look && look->color.a <= 0.0f) continue; // nothing to see (a key's hidden way out)
                if (auto seen = Seen(s->gameObject())) buttons.push_back({s->gameObject(), *seen});
            }
            for (const Text* t : root->GetComponentsInChildren<Text>())
                if (Seen(t->gameObject()) && t->color.a > 0.0f) texts.push_back(t);
            for (const Image* image : root->GetComponentsInChildren<Image>()) {
                if (image->color.a <= 0.0f || image->GetComponent<Selectable>()) continue;
                const auto seen = Seen(image->gameObject());
                if (!seen || seen->width * seen->height > 0.9f * screen.width * screen.height) continue; // a dimmer
                const bool holdsText = std::any_of(texts.begin(), texts.end(), [&](const Text* t) {
                    return t->transform()->IsChildOf(image->transform()) && !t->GetComponentInParent<Selectable>();
                });
                if (holdsText) boxes.push_back({image->gameObject(), *seen});
            }
            auto under = [](const GameObject* a, const GameObject* b) { return a->transform()->IsChildOf(b->transform()); };

            for (std::size_t language = 0; language < 3; ++language) {
                const std::string where = std::string(state.name) + ", " + Languages[language] + " at " +
                                          std::to_string(static_cast<int>(size.x)) + "x" +
                                          std::to_string(static_cast<int>(size.y));
                // Each text's widest line, and every line of the texts code writes.
                std::vector<std::vector<Element>> drawn;
                for (const Text* t : texts) {
                    std::vector<Element> lines;
                    for (const std::string& line : Lines(*t, language)) {
                        bool fits = true;
                        const std::optional<Rect> r = Drawn(*t, line, &fits);
                        // What code writes is checked here; the scene's own texts by StoreHudTest.
                        if (!fits && WrittenByCode(*t))
                            ADD_FAILURE() << where << ": \"" << line << "\" does not fit " << PathOf(t->gameObject());
                        if (r)
                            if (auto seen = Seen(t->gameObject()); seen && Intersect(*r, *seen)) {
                                // Lines keep a little air round them: one that touches a button
                                // reads as running into it.
                                const float gap = TextGapUnits * t->rectTransform()->UnitsToPixels().y;
                                const Rect shown = *Intersect(*r, *seen);
                                lines.push_back({t->gameObject(), {shown.x - gap, shown.y - gap, shown.width + 2.0f * gap,
                                                                   shown.height + 2.0f * gap}});
                            }
                    }
                    drawn.push_back(lines);
                }
                int reported = 0;
                auto report = [&](const Element& a, const Element& b) {
                    if (++reported <= 12)
                        ADD_FAILURE() << where << ": " << PathOf(a.object) << " " << Describe(a.rect) << " overlaps "
                                      << PathOf(b.object) << " " << Describe(b.rect);
                };
                for (std::size_t i = 0; i < drawn.size(); ++i)
                    for (const Element& line : drawn[i]) {
                        for (std::size_t j = i + 1; j < drawn.size(); ++j)
                            for (const Element& other : drawn[j])
                                if (Overlap(line.rect, other.rect)) {
                                    report(line, other);
                                    break;
                                }
                        for (const Element& button : buttons)
                            if (!under(line.object, button.object) && Overlap(line.rect, button.rect)) report(line, button);
                        for (const Element& box : boxes)
                            if (!under(line.object, box.object) && Overlap(line.rect, box.rect)) report(box, line);
                    }
                for (std::size_t i = 0; i < buttons.size(); ++i)
                    for (std::size_t j = i + 1; j < buttons.size(); ++j)
                        if (!under(buttons[i].object, buttons[j].object) && !under(buttons[j].object, buttons[i].object) &&
                            Overlap(buttons[i].rect, buttons[j].rect))
                            report(buttons[i], buttons[j]);
                for (const Element& box : boxes) {
                    for (const Element& button : buttons)
                        if (!under(button.object, box.object) && Overlap(box.rect, button.rect)) report(box, button);
                    for (const Element& other : boxes)
                        if (&other < &box && !under(box.object, other.object) && !under(other.object, box.object) &&
                            Overlap(box.rect, other.rect))
                            report(box, other);
                }
                if (reported > 12) ADD_FAILURE() << where << ": " << reported - 12 << " more";
            }
        }
    }
};

TEST_F(HudOverlapTest, NothingTheStoreShowsTogetherOverlaps) {
    // Past the hints, which the states below show as the first minute does.
    Prefs::SetInt("MovingTutorial", 1);
    Prefs::SetInt("RotatingTutorial", 1);
    Load(StoreScene, game::BuildStoreScene, "Store");
    const std::vector<std::string> always = {"HUD/Top Bar", "HUD/Day Panel"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), always.begin(), always.end());
        return more;
    };
    const ScreenState states[] = {
        // The first minute: the hints, one at a time, in the words of each device.
        {"walking hint on a touch screen", with({"HUD/Controls/Move Hint", "HUD/Controls/Joystick"}),
         {"HUD/Controls/Move Hint/Desktop Text"}},
        {"walking hint on a desktop", with({"HUD/Controls/Move Hint/Desktop Text", "HUD/Controls/Crosshair"}),
         {"HUD/Controls/Move Hint/Text", "HUD/Controls/Joystick"}},
        {"looking hint on a touch screen", with({"HUD/Controls/Turn Hint", "HUD/Controls/Joystick"}),
         {"HUD/Controls/Turn Hint/Desktop Text"}},
        {"looking hint on a desktop", with({"HUD/Controls/Turn Hint/Desktop Text"}),
         {"HUD/Controls/Turn Hint/Text", "HUD/Controls/Joystick"}},
        // About the store with a delivery on its way and the tutorial speaking.
        {"carrying a box", with({"HUD/Tutorial Box", "HUD/Delivery Display", "HUD/Instruction", "HUD/Controls/Joystick",
                                 "HUD/Controls/Hand Button", "HUD/Controls/Drop Box Button",
                                 "HUD/Controls/Dispose Box Button"}),
         {"HUD/Delivery Display/x1"}},
        {"aiming at a shelf unit", with({"HUD/Tutorial Box", "HUD/Delivery Display", "HUD/Instruction",
                                         "HUD/Controls/Joystick", "HUD/Controls/Hand Button", "HUD/Controls/Pick Up Button"}),
         {"HUD/Delivery Display/x3"}},
        {"moving a shelf unit", with({"HUD/Tutorial Box", "HUD/Delivery Display", "HUD/Instruction",
                                      "HUD/Controls/Joystick", "HUD/Controls/Set Down Button",
                                      "HUD/Controls/Rotate Left Button", "HUD/Controls/Rotate Right Button"}),
         {"HUD/Delivery Display/x3"}},
        {"the day's end", with({"HUD/Next Day Panel/Next Day Button", "HUD/Tutorial Box", "HUD/Delivery Display",
                                "HUD/Instruction", "HUD/Controls/Joystick"}),
         {"HUD/Delivery Display/x3"}},
        // At the counter: a payment panel beside the counters, the delivery still counting.
        {"paid in cash", with({"HUD/Leave Checkout Button", "HUD/Cash Panel", "HUD/Delivery Display"}),
         {"HUD/Delivery Display/x3"}},
        {"paid by card", with({"HUD/Leave Checkout Button", "HUD/Card Panel", "HUD/Delivery Display"}),
         {"HUD/Delivery Display/x3"}},
        // The panels that open over everything, each on its own.
        {"settings", {"HUD/Settings Panel"}},
        {"pause", {"HUD/Pause Panel"}},
        {"price", {"HUD/Price Panel"}},
        {"laptop", {"HUD/Laptop Panel"}},
        {"ways to get more", {"HUD/Not Enough Cash"}},
        {"a price saved", {"HUD/Price Done Panel"}},
        {"buying a shelf unit", {"HUD/Buy Shelf Panel"}},
        {"naming the shop", {"HUD/Shop Name Panel", "HUD/Shop Name Panel/Name Required"}},
    };
    for (const ScreenState& state : states) ExpectNoOverlap("HUD", state);
}

TEST_F(HudOverlapTest, NothingTheMenuShowsTogetherOverlaps) {
    Load(MenuScene, game::BuildMenuScene, "Menu");
    const std::vector<std::string> menu = {"MenuCanvas/Background", "MenuCanvas/CashPill", "MenuCanvas/LightPill",
                                           "MenuCanvas/BoosterPill", "MenuCanvas/FreeCashButton",
                                           "MenuCanvas/FreeLightButton", "MenuCanvas/Title", "MenuCanvas/StartButton",
                                           "MenuCanvas/SettingsButton", "MenuCanvas/RateUsButton",
                                           "MenuCanvas/MoreGamesButton", "MenuCanvas/PrivacyButton",
                                           "MenuCanvas/ProfileButton", "MenuCanvas/LanguageLabel",
                                           "MenuCanvas/LanguageDropdown"};
    const ScreenState states[] = {
        {"the menu", menu},
        {"the name dialog", {"MenuCanvas/ProfilePopup", "MenuCanvas/ProfilePopup/Panel/NameRequired"}},
        {"the menu's settings", {"MenuCanvas/SettingPopup"}},
        {"age and gender", {"MenuCanvas/AgePanel"}},
    };
    for (const ScreenState& state : states) ExpectNoOverlap("MenuCanvas", state);
}

// At the counter the banner that named the register's use goes: it would lie under the
// payment panels on the widest phones.
TEST_F(HudOverlapTest, TheBannerGoesWhenTheCounterIsTakenOver) {
    Load(StoreScene, game::BuildStoreScene, "Store");
    auto* register_ = Find("Checkout Counter/Cash Register")->GetComponent<game::SimpleInteractableObj>();
    ASSERT_NE(register_, nullptr);
    register_->Interact();
    EXPECT_GT(Find("HUD/Instruction")->GetComponent<CanvasGroup>()->alpha, 0.0f) << "aimed at, it says what it does";
    register_->interactEvent.Invoke();
    EXPECT_EQ(Find("HUD/Instruction")->GetComponent<CanvasGroup>()->alpha, 0.0f);
}

} // namespace
