#include "game/scenes/MenuScene.hpp"

#include "engine/core/Engine.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/AgeAndGender.hpp"
#include "game/frontend/ButtonClickSound.hpp"
#include "game/frontend/MainMenuUIHandler.hpp"
#include "game/frontend/SelectAvatars.hpp"
#include "game/localisation/DropdownHandler.hpp"
#include "game/localisation/LocalizeText.hpp"
#include "game/scenes/SceneTexts.hpp"
#include "game/scenes/UiPalette.hpp"

#include <array>
#include <string>

namespace game {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::RectSpec;
using engine::Text;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;
namespace ui = engine::UiBuilder;
using namespace palette;

namespace {

const Color MenuColor{0.16f, 0.42f, 0.36f, 1.0f};
const Color PillColor{0.08f, 0.2f, 0.17f, 0.9f};
const Color StartColor{0.98f, 0.78f, 0.25f, 1.0f};
const Color CloseColor{0.86f, 0.35f, 0.3f, 1.0f};
const Color Dark{0.1f, 0.1f, 0.12f, 1.0f};
const Color Warning{1.0f, 0.55f, 0.45f, 1.0f};

// Sizes are canvas units of the 1920 x 1080 reference: at 800 x 450 they shrink to about 0.42,
// so a text of 48 is still 20 pixels and a button of 120 is 50 pixels, enough for a thumb.
// RectSpec::At puts the pivot at the anchor, so a position there is the edge or corner nearest it.
constexpr int BodySize = 48;
constexpr int TitleSize = 64;

// Takes no part in raycasts, so a tap on an avatar's head or shoulders reaches the button beneath
// instead of stopping at the decoration.
engine::Image* Backdrop(const std::string& name, Transform* parent, const RectSpec& rect, Color color) {
    engine::Image* image = ui::MakePanel(name, parent, rect, color);
    image->raycastTarget = false;
    return image;
}

Text* Label(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& text, int size,
            Color color = {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor alignment = TextAnchor::MiddleCenter) {
    Text* label = ui::MakeText(name, parent, rect, text, size, alignment);
    label->color = color;
    return label;
}

// Restyles the text found among the new button's children, since ui::MakeButton is given neither a
// font size nor a text colour. A button without a text child passes through unchanged.
Button* MakeButton(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& text,
                   Color color, int size = BodySize) {
    Button* button = ui::MakeButton(name, parent, rect, text, color);
    if (Text* label = button->gameObject()->GetComponentInChildren<Text>()) {
        label->fontSize = size;
        label->color = Dark;
    }
    return button;
}

/// A currency pill at the top: its caption, the amount label and, for cash and light, a button
/// that watches a rewarded ad.
Text* CurrencyPill(Transform* root, const std::string& name, const std::string& caption, float x, Color tint) {
    Transform* pill = ui::MakePanel(name, root, RectSpec::At({0.0f, 1.0f}, {x, -30.0f}, {380.0f, 110.0f}), PillColor)
                          ->transform();
    Backdrop("Icon", pill, RectSpec::At({0.0f, 0.5f}, {20.0f, 0.0f}, {70.0f, 70.0f}), tint);
    Label("Caption", pill, RectSpec::At({0.0f, 1.0f}, {110.0f, -2.0f}, {260.0f, 42.0f}), caption, 36,
          {0.8f, 0.9f, 0.85f, 1.0f}, TextAnchor::MiddleLeft);
    return Label("Amount", pill, RectSpec::At({0.0f, 0.0f}, {110.0f, 4.0f}, {260.0f, 56.0f}), "", BodySize,
                 {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor::MiddleLeft);
}

// Shared by the builders, which use both pointers without a null check, so both must be set first.
// It owns neither object.
struct Menu {
    Transform* root = nullptr;
    MainMenuUIHandler* handler = nullptr;
};

// The pills are 380 wide and start at 40, 440 and 840, so the last ends at 1220. The buttons hang
// from the right corner: on a 1920 wide canvas Free Cash spans 1260 to 1560 and Free Light 1580 to
// 1880. That leaves 40 units between the two groups, so a wider pill means moving its neighbours.
void BuildTopBar(Menu& menu) {
    MainMenuUIHandler* handler = menu.handler;
    handler->coinTxt.emplace_back(CurrencyPill(menu.root, "CashPill", "Cash", 40.0f, {0.45f, 0.8f, 0.4f, 1.0f}));
    handler->lightTxt.emplace_back(CurrencyPill(menu.root, "LightPill", "Light", 440.0f, {1.0f, 0.9f, 0.35f, 1.0f}));
    handler->boosterTxt.emplace_back(
        CurrencyPill(menu.root, "BoosterPill", "Boosters", 840.0f, {0.55f, 0.65f, 1.0f, 1.0f}));

    Button* cash = MakeButton("FreeCashButton", menu.root, RectSpec::At({1.0f, 1.0f}, {-360.0f, -30.0f}, {300.0f, 110.0f}),
                              "Free Cash", GoColor, 40);
    cash->onClick.AddPersistentListener(handler, &MainMenuUIHandler::RewardPlayer);
    Button* light = MakeButton("FreeLightButton", menu.root,
                               RectSpec::At({1.0f, 1.0f}, {-40.0f, -30.0f}, {300.0f, 110.0f}), "Free Light", GoColor, 40);
    light->onClick.AddPersistentListener(handler, &MainMenuUIHandler::RewardLightPlayer);
}

void BuildCentre(Menu& menu) {
    Label("Title", menu.root, RectSpec::Centered({1400.0f, 160.0f}, {0.0f, 200.0f}), "SUPERMARKET", 120, StartColor);
    Button* start = MakeButton("StartButton", menu.root, RectSpec::Centered({520.0f, 150.0f}, {0.0f, -20.0f}), "Start",
                               StartColor, 72);
    start->onClick.AddPersistentListener(menu.handler, &MainMenuUIHandler::StartGame);
}

/// The settings button and the outside links along the bottom left.
void BuildBottomRow(Menu& menu, SelectAvatars* avatars) {
    struct Link {
        const char* name;
        const char* text;
        const char* url;
    };
    static constexpr std::array<Link, 3> links{{
        {"RateUsButton", "Rate Us", "https://example.com/supermarket/rate"},
        {"MoreGamesButton", "More Games", "https://example.com/supermarket/games"},
        {"PrivacyButton", "Privacy Policy", "https://example.com/supermarket/privacy"},
    }};
    Button* settings = MakeButton("SettingsButton", menu.root, RectSpec::At({0.0f, 0.0f}, {40.0f, 40.0f}, {320.0f, 120.0f}),
                                  "Settings", ButtonColor, 40);
    settings->onClick.AddPersistentListener(menu.handler, &MainMenuUIHandler::OpenSetting);
    // Settings ends at 360, so the links start at 390 and step by 360, their width of 340 plus a
    // gap of 20: 390, 750 and 1110. The last ends at 1450, and on a 1920 wide canvas the language
    // dropdown begins at 1480, so a fourth link would run into it.
    float x = 390.0f;
    for (const Link& link : links) {
        Button* button = MakeButton(link.name, menu.root, RectSpec::At({0.0f, 0.0f}, {x, 40.0f}, {340.0f, 120.0f}),
                                    link.text, ButtonColor, 40);
        MainMenuUIHandler* handler = menu.handler;
        const std::string url = link.url;
        // OpenUrl needs an argument, so a lambda replaces the plain method pointer used for the
        // other handler buttons. It captures its own copy of the address, because the loop's
        // string is gone by the time of a tap.
        button->onClick.AddPersistentListener(handler, [url](engine::Object* target) {
            static_cast<MainMenuUIHandler*>(target)->OpenUrl(url);
        });
        x += 360.0f;
    }
    // Sits at 260, clear of the row below, whose buttons end at 160. It is bound to the avatars
    // component rather than the handler, which is why the profile must be built before this row.
    Button* profile = MakeButton("ProfileButton", menu.root, RectSpec::At({0.5f, 0.0f}, {0.0f, 260.0f}, {360.0f, 110.0f}),
                                 "Profile", ButtonColor, 44);
    profile->onClick.AddPersistentListener(avatars, [](engine::Object* target) {
        static_cast<SelectAvatars*>(target)->OpenClosePopup(true);
    });
}

/// A language choice: its caption (translated from the sheet) and a dropdown listing each
/// language under its own name.
void LanguageChoice(Transform* parent, const RectSpec& captionRect, const RectSpec& dropdownRect,
                    const std::string& caption, int captionSize, int optionSize) {
    Text* label = Label("LanguageLabel", parent, captionRect, caption, captionSize);
    auto* localize = label->gameObject()->AddComponent<LocalizeText>();
    localize->myData.myText = label;
    localize->myData.myTextString = label->text;
    engine::Dropdown* language =
        ui::MakeDropdown("LanguageDropdown", parent, dropdownRect, {"English", engine::ArabicShaper::Shape("العربية"), "Português"});
    if (Text* chosen = language->gameObject()->GetComponentInChildren<Text>()) chosen->fontSize = optionSize;
    auto* handler = language->gameObject()->AddComponent<DropdownHandler>();
    language->onValueChanged.AddPersistentListener(handler, &DropdownHandler::OnDropdownValueChanged);
}

/// The language choice at the bottom right, and one inside the name dialog, which covers it on
/// a first start: a new player picks the language before typing a name.
void BuildLanguage(Menu& menu, Transform* profilePanel) {
    LanguageChoice(menu.root, RectSpec::At({1.0f, 0.0f}, {-40.0f, 160.0f}, {400.0f, 60.0f}),
                   RectSpec::At({1.0f, 0.0f}, {-40.0f, 40.0f}, {400.0f, 110.0f}), "Select Language", 40, 44);
    LanguageChoice(profilePanel, RectSpec::At({0.0f, 1.0f}, {40.0f, -360.0f}, {340.0f, 60.0f}),
                   RectSpec::At({0.0f, 1.0f}, {40.0f, -430.0f}, {340.0f, 100.0f}), "Language", 40, 40);
}

// One settings row, with y as the top of its label measured from the panel's top. The slider is 70
// high against the label's 80, so it starts 5 lower to share the same middle: for y = -170 the
// label covers -170 to -250 and the slider -175 to -245, both centred on -210.
engine::Slider* LevelRow(Transform* panel, const std::string& name, const std::string& caption, float y) {
    Label(name + "Label", panel, RectSpec::At({0.0f, 1.0f}, {60.0f, y}, {300.0f, 80.0f}), caption, BodySize,
          {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor::MiddleLeft);
    return ui::MakeSlider(name + "Slider", panel, RectSpec::At({0.0f, 1.0f}, {380.0f, y - 5.0f}, {560.0f, 70.0f}), 0.0f,
                          1.0f, 1.0f);
}

void BuildSettings(Menu& menu) {
    Transform* popup = ui::MakePanel("SettingPopup", menu.root, RectSpec::Stretch(), {0.0f, 0.0f, 0.0f, 0.55f})->transform();
    Transform* panel = ui::MakePanel("Panel", popup, RectSpec::Centered({1000.0f, 620.0f}), PanelColor)
                           ->transform();
    Label("Title", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -40.0f}, {800.0f, 90.0f}), "Settings", TitleSize);
    engine::Slider* music = LevelRow(panel, "Music", "Music", -170.0f);
    engine::Slider* sound = LevelRow(panel, "Sound", "Sound", -300.0f);
    music->onValueChanged.AddPersistentListener(menu.handler, &MainMenuUIHandler::SetMusic);
    sound->onValueChanged.AddPersistentListener(menu.handler, &MainMenuUIHandler::SetSound);
    menu.handler->music = music;
    menu.handler->sound = sound;
    Button* close = MakeButton("CloseButton", panel, RectSpec::At({0.5f, 0.0f}, {0.0f, 50.0f}, {340.0f, 120.0f}),
                               "Close", CloseColor);
    close->onClick.AddPersistentListener(menu.handler, &MainMenuUIHandler::CloseSetting);
    menu.handler->settingPopup = popup->gameObject();
    // Hidden once everything is wired. The popup stays under the root while inactive, and
    // AllInScene asks for inactive children too, so its labels are still localised.
    popup->gameObject()->SetActive(false);
}

/// One avatar: a head and shoulders in its own colours, with a selection frame behind it.
Button* Avatar(Transform* parent, int index, Vector2 position, SelectAvatars::EnterNameAndAvatar& popup) {
    static constexpr std::array<Color, 6> shirts{{{0.86f, 0.3f, 0.3f, 1.0f},
                                                  {0.3f, 0.55f, 0.9f, 1.0f},
                                                  {0.35f, 0.75f, 0.4f, 1.0f},
                                                  {0.9f, 0.65f, 0.2f, 1.0f},
                                                  {0.6f, 0.4f, 0.8f, 1.0f},
                                                  {0.2f, 0.7f, 0.7f, 1.0f}}};
    static constexpr std::array<Color, 3> skins{
        {{0.96f, 0.8f, 0.66f, 1.0f}, {0.76f, 0.56f, 0.4f, 1.0f}, {0.45f, 0.3f, 0.2f, 1.0f}}};
    const std::string name = "Avatar" + std::to_string(index + 1);
    Button* button = ui::MakeButton(name, parent, RectSpec::At({0.0f, 1.0f}, position, {190.0f, 190.0f}), "",
                                    {0.85f, 0.88f, 0.9f, 1.0f});
    Transform* node = button->transform();
    engine::Image* mark = Backdrop("Selected", node, RectSpec::Stretch(-10.0f), StartColor);
    // Moves the frame behind its siblings, so the shoulders and head added next are drawn over it.
    mark->transform()->SetAsFirstSibling();
    // Colours repeat by index, which keeps any index inside the arrays: index 3 gets the fourth
    // shirt and, as 3 % 3 is 0, the first skin.
    Backdrop("Shoulders", node, RectSpec::At({0.5f, 0.0f}, {0.0f, 20.0f}, {130.0f, 60.0f}), shirts[index % shirts.size()]);
    Backdrop("Head", node, RectSpec::At({0.5f, 0.0f}, {0.0f, 90.0f}, {80.0f, 80.0f}), skins[index % skins.size()]);
    // Both lists grow together, so entry i of selectIcons is the frame of button i in selectBtns.
    // Adding to one alone would break that pairing.
    popup.selectIcons.emplace_back(mark->gameObject());
    popup.selectBtns.emplace_back(button);
    return button;
}

SelectAvatars* BuildProfile(Menu& menu) {
    auto* avatars = GameObject::Create("SelectAvatars", menu.root)->AddComponent<SelectAvatars>();
    SelectAvatars::EnterNameAndAvatar& popup = avatars->enterNameAndAvatar;
    Transform* screen = ui::MakePanel("ProfilePopup", menu.root, RectSpec::Stretch(), {0.0f, 0.0f, 0.0f, 0.6f})->transform();
    // Short enough for the widest phones (2340 x 1080 leaves 978 canvas units of height); the
    // language choice takes the column left of the avatars.
    Transform* panel =
        ui::MakePanel("Panel", screen, RectSpec::Centered({1600.0f, 940.0f}), PanelColor)->transform();
    Label("NameTitle", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -30.0f}, {1100.0f, 80.0f}), "Enter your name", TitleSize);
    popup.field = ui::MakeInputField("NameField", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -125.0f}, {900.0f, 110.0f}),
                                     "Enter your name", 20);
    for (Text* label : popup.field->gameObject()->GetComponentsInChildren<Text>(true)) label->fontSize = BodySize;
    engine::Text* required = Label("NameRequired", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -240.0f}, {1100.0f, 50.0f}),
                                   "Please enter your name", 40, Warning);
    avatars->nameRequired = required->gameObject();

    Label("AvatarTitle", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -295.0f}, {1100.0f, 60.0f}), "Choose your avatar",
          BodySize);
    engine::ScrollView* list = ui::MakeScrollView("AvatarList", panel,
                                                  RectSpec::At({0.5f, 1.0f}, {0.0f, -360.0f}, {780.0f, 430.0f}), 430.0f);
    popup.scroll = list;
    Transform* content = list->content.get()->transform();
    for (int i = 0; i < 6; ++i)
        Avatar(content, i, {45.0f + 250.0f * static_cast<float>(i % 3), -20.0f - 210.0f * static_cast<float>(i / 3)},
               popup);

    popup.continueBtn = MakeButton("ContinueButton", panel, RectSpec::At({0.5f, 0.0f}, {0.0f, 20.0f}, {420.0f, 120.0f}),
                                   "Continue", StartColor, 56);
    popup.targetPopup = screen->gameObject();
    return avatars;
}

// Puts the logic on the outer, full-canvas object. Nothing is returned, so BuildMenuScene finds
// the panel again by the name AgePanel; the two strings must stay equal.
void BuildAgePanel(Transform* root) {
    Transform* screen = ui::MakePanel("AgePanel", root, RectSpec::Stretch(), {0.0f, 0.0f, 0.0f, 0.6f})->transform();
    auto* panelLogic = screen->gameObject()->AddComponent<AgeAndGender>();
    Transform* panel =
        ui::MakePanel("Panel", screen, RectSpec::Centered({1000.0f, 760.0f}), PanelColor)->transform();
    Label("AgeTitle", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -40.0f}, {800.0f, 80.0f}), "Age", TitleSize);
    engine::Slider* slider = ui::MakeSlider("AgeSlider", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -150.0f}, {760.0f, 70.0f}),
                                            5.0f, 99.0f, 17.0f, true);
    panelLogic->ageSlider = slider;
    // Repeats the slider's starting value of 17, so the two agree before the slider is first
    // moved. Change them together.
    panelLogic->age = Label("AgeText", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -240.0f}, {600.0f, 70.0f}), "17 Years",
                            BodySize);
    Label("GenderTitle", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -330.0f}, {800.0f, 70.0f}), "Gender", BodySize);
    engine::Dropdown* gender = ui::MakeDropdown("GenderDropdown", panel,
                                                RectSpec::At({0.5f, 1.0f}, {0.0f, -410.0f}, {500.0f, 110.0f}),
                                                {"Male", "Female"});
    panelLogic->gender = gender;
    Button* save = MakeButton("SaveButton", panel, RectSpec::At({0.5f, 0.0f}, {0.0f, 40.0f}, {340.0f, 120.0f}), "Save",
                              StartColor);
    save->onClick.AddPersistentListener(panelLogic, &AgeAndGender::SaveAge);
}

} // namespace

void BuildMenuScene(engine::Scene& scene) {
    engine::Canvas* canvas = ui::MakeCanvas("MenuCanvas");
    Menu menu;
    menu.root = canvas->transform();
    Backdrop("Background", menu.root, RectSpec::Stretch(), MenuColor);
    menu.handler = GameObject::Create("MainMenuUIHandler", menu.root)->AddComponent<MainMenuUIHandler>();

    BuildTopBar(menu);
    BuildCentre(menu);
    BuildSettings(menu);
    SelectAvatars* avatars = BuildProfile(menu);
    BuildBottomRow(menu, avatars);
    BuildAgePanel(menu.root);

    LocalizeSceneTexts(scene);
    // Built after the scene's texts are localised: its caption shows the chosen language's name,
    // which a localised label would overwrite with a translation of "English".
    BuildLanguage(menu, avatars->enterNameAndAvatar.targetPopup.get()->transform()->Find("Panel"));
    // Popups are drawn over the whole menu: settings, then the profile, then the age panel.
    menu.handler->settingPopup.get()->transform()->SetAsLastSibling();
    avatars->enterNameAndAvatar.targetPopup.get()->transform()->SetAsLastSibling();
    menu.root->Find("AgePanel")->SetAsLastSibling();
    ButtonClickSound::AddToEveryButton(menu.root);
}

} // namespace game
