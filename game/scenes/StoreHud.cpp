#include "game/scenes/StoreHud.hpp"

#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/render/RenderScale.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/guidance/AppearOnEnable.hpp"
#include "game/scenes/HudIcons.hpp"
#include "game/scenes/UiPalette.hpp"

#include <cmath>

namespace game::scene {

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

// Used for the look area, which must receive drags without being seen.
const Color Clear{0.0f, 0.0f, 0.0f, 0.0f};

/// A panel that shows but never takes a pointer.
engine::Image* Backdrop(const std::string& name, Transform* parent, const RectSpec& rect, Color color) {
    // Use this for decoration lying over something touchable. A plain panel there would catch the
    // press meant for the control or look area beneath it.
    engine::Image* image = ui::MakePanel(name, parent, rect, color);
    image->raycastTarget = false;
    return image;
}

/// A label with a fixed name and colour; a light one has a dark edge.
Text* Label(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& text, int size,
            TextAnchor alignment = TextAnchor::MiddleCenter, Color color = {1.0f, 1.0f, 1.0f, 1.0f}) {
    Text* label = ui::MakeText(name, parent, rect, text, size, alignment);
    // The test below weighs the colour into a brightness between 0 and 1. White gives 1.0 and the
    // boosters' pale blue 0.18 + 0.472 + 0.11 = 0.762, so both get the edge; a dark colour at or
    // below 0.5 keeps the text's own outline setting.
    label->color = color;
    // Light text on the HUD may lie over a white wall: a dark edge keeps it readable.
    if (color.r * 0.3f + color.g * 0.59f + color.b * 0.11f > 0.5f) label->outlineColor = {0.0f, 0.0f, 0.0f, 0.75f};
    return label;
}

/// A modal panel: a dark backdrop that swallows pointers meant for the world behind it.
Transform* Modal(const std::string& name, Transform* parent, Vector2 size, Vector2 position = {0.0f, 0.0f}) {
    // The panel stays a pointer target, unlike a Backdrop. It is returned visible, so the caller
    // has to deactivate it once its children are in place.
    engine::Image* panel = ui::MakePanel(name, parent, RectSpec::Centered(size, position), PanelColor);
    return panel->transform();
}

/// Under a panel's own widgets, a clear catch of every tap on the screen around the panel: while
/// it is open nothing beneath can be pressed (nor hide under the medium rectangle shown with it).
void CatchTapsAround(Transform* panel) {
    ui::MakePanel("Tap Catcher", panel, RectSpec::Stretch(-4000.0f), Clear)->transform()->SetAsFirstSibling();
}

/// A button nobody sees or taps: the payment panel's way out for the Esc key, which closes the
/// panel unsettled and hands the payment back to the customer.
Button* PutBack(Transform* panel) {
    Button* button = ui::MakeButton("Put Back", panel, RectSpec::At({0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}), "", Clear);
    button->GetComponent<engine::Image>()->raycastTarget = false;
    return button;
}

/// A row of amount lines on a payment panel: a caption on the left, the amount on the right.
Text* AmountLine(Transform* panel, const std::string& name, const std::string& caption, float y,
                 const std::string& initial) {
    // Caption and amount hang from opposite top corners at the same y, which keeps them on one
    // line whatever the panel's width. The caption is fixed, so just the amount's text is returned
    // for later updates.
    Label(name + " Caption", panel, RectSpec::At({0.0f, 1.0f}, {40.0f, y}, {300.0f, 60.0f}), caption, 34,
          TextAnchor::MiddleLeft);
    return Label(name, panel, RectSpec::At({1.0f, 1.0f}, {-40.0f, y}, {300.0f, 60.0f}), initial, 40,
                 TextAnchor::MiddleRight);
}

} // namespace

// Whole values lose their decimals and the others keep two places: 5 gives "$5", while 0.25 rounds
// to 0, differs from it by 0.25 and gives "$0.25". The 0.001 tolerance lets a float that is a hair
// off a whole number still count as whole.
std::string DenominationLabel(float value) {
    const float whole = std::round(value);
    if (std::fabs(value - whole) < 0.001f) return "$" + std::to_string(static_cast<int>(whole));
    return "$" + MoneyFormat::Format(value, "#0.00");
}

StoreHud BuildStoreHud(const std::vector<float>& denominations) {
    StoreHud hud;
    hud.canvas = ui::MakeCanvas("HUD", 0);
    Transform* root = hud.canvas->transform();

    // On-screen controls. The look area lies under the buttons, which are drawn after it. They
    // keep their sides in a right-to-left language: the thumbs do not change hands.
    engine::RectTransform* controlsRect = ui::MakeRect("Controls", root, RectSpec::Stretch());
    controlsRect->layoutDirection = engine::LayoutDirection::LeftToRight;
    Transform* controls = controlsRect->transform();
    hud.controls = controls->gameObject()->AddComponent<engine::CanvasGroup>();
    hud.lookArea = ui::MakePanel("Look Area", controls, RectSpec::At({1.0f, 0.0f}, {0.0f, 0.0f}, {1150.0f, 1080.0f}), Clear)
                       ->gameObject()
                       ->AddComponent<engine::TouchLookArea>();
    engine::Image* stick =
        ui::MakePanel("Joystick", controls, RectSpec::At({0.0f, 0.0f}, {150.0f, 150.0f}, {280.0f, 280.0f}),
                      {1.0f, 1.0f, 1.0f, 0.18f});
    engine::Image* knob =
        ui::MakePanel("Handle", stick->transform(), RectSpec::Centered({110.0f, 110.0f}), {1.0f, 1.0f, 1.0f, 0.45f});
    knob->raycastTarget = false;
    hud.joystick = stick->gameObject()->AddComponent<engine::Joystick>();
    hud.joystick->handle = knob->GetComponent<engine::RectTransform>();
    // The hints sit on a dark strip, so they read over a bright floor or wall.
    // Each says what to do on a touch screen ("Text") and with keys and mouse ("Desktop Text");
    // the desktop HUD shows the one for the device in use.
    auto hint = [&](const char* name, const RectSpec& rect, const char* touchText, const char* desktopText) {
        engine::Image* back = Backdrop(name, controls, rect, {0.0f, 0.0f, 0.0f, 0.55f});
        Label("Text", back->transform(), RectSpec::Stretch(4.0f), touchText, 30);
        Label("Desktop Text", back->transform(), RectSpec::Stretch(4.0f), desktopText, 30)->gameObject()->SetActive(false);
        return back->gameObject();
    };
    // Low beside the stick, over the floor rather than the shelves' labels at eye height.
    hud.moveHint = hint("Move Hint", RectSpec::At({0.0f, 0.0f}, {460.0f, 180.0f}, {500.0f, 60.0f}), "Drag here to walk",
                        "Walk with W A S D");
    hud.turnHint = hint("Turn Hint", RectSpec::At({1.0f, 0.5f}, {-300.0f, 0.0f}, {600.0f, 60.0f}),
                        "Drag here to look around", "Hold right-click to look around");
    // Both hints wait for the tutorial, which shows them one at a time.
    hud.moveHint->SetActive(false);
    hud.turnHint->SetActive(false);
    hud.hand = ui::MakeButton("Hand Button", controls, RectSpec::At({1.0f, 0.0f}, {-170.0f, 230.0f}, {180.0f, 180.0f}),
                              "Use", GoColor);
    hud.dropBox = ui::MakeButton("Drop Box Button", controls,
                                 RectSpec::At({1.0f, 0.0f}, {-400.0f, 150.0f}, {170.0f, 110.0f}), "Drop", ButtonColor);
    hud.disposeBox = ui::MakeButton("Dispose Box Button", controls,
                                    RectSpec::At({1.0f, 0.0f}, {-400.0f, 300.0f}, {170.0f, 110.0f}), "Bin", ButtonColor);
    hud.rotateLeft = ui::MakeButton("Rotate Left Button", controls,
                                    RectSpec::At({1.0f, 0.0f}, {-620.0f, 150.0f}, {140.0f, 110.0f}), "<", ButtonColor);
    hud.rotateRight = ui::MakeButton("Rotate Right Button", controls,
                                     RectSpec::At({1.0f, 0.0f}, {-620.0f, 300.0f}, {140.0f, 110.0f}), ">", ButtonColor);
    hud.pickUp = ui::MakeButton("Pick Up Button", controls,
                                RectSpec::At({1.0f, 0.0f}, {-170.0f, 450.0f}, {180.0f, 110.0f}), "Pick up", GoColor);
    hud.dropObject = ui::MakeButton("Set Down Button", controls,
                                    RectSpec::At({1.0f, 0.0f}, {-170.0f, 230.0f}, {180.0f, 180.0f}), "Set down", GoColor);
    for (Button* b : {hud.hand, hud.dropBox, hud.disposeBox, hud.rotateLeft, hud.rotateRight, hud.pickUp, hud.dropObject})
        b->gameObject()->SetActive(false);

    // Counters, the XP bar and the corner buttons.
    Transform* bar = ui::MakeRect("Top Bar", root, RectSpec::Stretch())->transform();
    // Each counter has its icon on its left; the numbers keep their own formats.
    Backdrop("Counters", bar, RectSpec::At({0.0f, 1.0f}, {20.0f, -20.0f}, {370.0f, 200.0f}), {0.0f, 0.0f, 0.0f, 0.45f});
    MakeNoteIcon(bar, {36.0f, -34.0f}, 48.0f);
    MakeBulbIcon(bar, {36.0f, -94.0f}, 48.0f);
    MakeRocketIcon(bar, {36.0f, -154.0f}, 48.0f);
    hud.cash.push_back(Label("Cash", bar, RectSpec::At({0.0f, 1.0f}, {96.0f, -30.0f}, {200.0f, 56.0f}), "100.00", 40,
                             TextAnchor::MiddleLeft, {0.55f, 1.0f, 0.55f, 1.0f}));
    hud.light.push_back(Label("Light", bar, RectSpec::At({0.0f, 1.0f}, {96.0f, -90.0f}, {200.0f, 56.0f}), "50", 40,
                              TextAnchor::MiddleLeft, {1.0f, 0.9f, 0.4f, 1.0f}));
    hud.boosters.push_back(Label("Boosters", bar, RectSpec::At({0.0f, 1.0f}, {96.0f, -150.0f}, {200.0f, 56.0f}), "3",
                                 40, TextAnchor::MiddleLeft, {0.6f, 0.8f, 1.0f, 1.0f}));
    hud.rewardCash = ui::MakeButton("Get Cash Button", bar, RectSpec::At({0.0f, 1.0f}, {310.0f, -30.0f}, {64.0f, 56.0f}),
                                    "+", GoColor);
    hud.rewardLight = ui::MakeButton("Get Light Button", bar,
                                     RectSpec::At({0.0f, 1.0f}, {310.0f, -90.0f}, {64.0f, 56.0f}), "+", GoColor);
    Backdrop("XP Back", bar, RectSpec::At({0.5f, 1.0f}, {0.0f, -24.0f}, {520.0f, 36.0f}), {0.0f, 0.0f, 0.0f, 0.5f});
    hud.xpBar = Backdrop("XP Bar", bar, RectSpec::At({0.5f, 1.0f}, {0.0f, -28.0f}, {510.0f, 28.0f}),
                         {0.35f, 0.75f, 1.0f, 1.0f});
    hud.xpBar->type = engine::Image::Type::Filled;
    hud.xpBar->SetFillAmount(0.0f);
    hud.levelText = Label("Level Text", bar, RectSpec::At({0.5f, 1.0f}, {-130.0f, -66.0f}, {260.0f, 44.0f}),
                          "Store Level 0", 28);
    hud.xpText = Label("XP Text", bar, RectSpec::At({0.5f, 1.0f}, {130.0f, -66.0f}, {260.0f, 44.0f}), "0 points", 28);
    hud.pause = ui::MakeButton("Pause Button", bar, RectSpec::At({1.0f, 1.0f}, {-30.0f, -24.0f}, {120.0f, 90.0f}),
                               "II", ButtonColor);
    hud.settings = ui::MakeButton("Settings Button", bar, RectSpec::At({1.0f, 1.0f}, {-170.0f, -24.0f}, {230.0f, 90.0f}),
                                  "Settings", ButtonColor);

    // The tutorial box at the top says what to do next; the instruction banner, low in the middle
    // under every button, what the hand button does with the aimed object. Apart, they never
    // cover one another nor read as one order stacked on another. Neither is in a finger's way.
    engine::Image* banner = Backdrop("Instruction", root, RectSpec::At({0.5f, 0.0f}, {0.0f, 40.0f}, {900.0f, 80.0f}),
                                     {0.0f, 0.0f, 0.0f, 0.55f});
    banner->raycastTarget = false;
    hud.instruction = banner->gameObject()->AddComponent<engine::CanvasGroup>();
    banner->gameObject()->AddComponent<AppearOnEnable>();
    hud.instruction->alpha = 0.0f;
    hud.instruction->blocksRaycasts = false;
    hud.instructionText = Label("Text", banner->transform(), RectSpec::Stretch(10.0f), "", 36);
    // It spans the width between the counters' column and the deliveries' one (a delivery
    // counts down while the tutorial speaks), whatever the screen's shape.
    RectSpec tutorialRect;
    tutorialRect.anchorMin = {0.0f, 1.0f};
    tutorialRect.anchorMax = {1.0f, 1.0f};
    tutorialRect.pivot = {0.5f, 1.0f};
    constexpr float TutorialLeft = 410.0f;
    constexpr float TutorialRight = 690.0f;
    tutorialRect.position = {(TutorialLeft - TutorialRight) * 0.5f, -120.0f};
    tutorialRect.size = {-(TutorialLeft + TutorialRight), 170.0f};
    engine::Image* tutorial = Backdrop("Tutorial Box", root, tutorialRect, {0.1f, 0.2f, 0.35f, 0.85f});
    hud.tutorialBox = tutorial->gameObject();
    RectSpec textArea = RectSpec::Stretch(12.0f);
    textArea.size.x -= 76.0f; // the close button's width and a gap, so no line runs into it
    textArea.position.x -= 38.0f;
    hud.tutorialText = Label("Text", tutorial->transform(), textArea, "", 32);
    hud.tutorialClose = ui::MakeButton("Close", tutorial->transform(), RectSpec::At({1.0f, 1.0f}, {-8.0f, -8.0f}, {60.0f, 60.0f}),
                                       "X", ButtonColor);
    hud.tutorialBox->SetActive(false);

    hud.leaveCheckout = ui::MakeButton("Leave Checkout Button", root,
                                       RectSpec::At({0.0f, 0.0f}, {40.0f, 40.0f}, {320.0f, 100.0f}), "Leave counter",
                                       ButtonColor);
    hud.leaveCheckout->gameObject()->SetActive(false);
    // Under the day panel, to the left of the counter's work in the checkout view: a click meant
    // for an item, the bag, the till or a payment panel never ends the day.
    hud.nextDayPanel =
        ui::MakeRect("Next Day Panel", root, RectSpec::At({0.0f, 1.0f}, {20.0f, -392.0f}, {330.0f, 84.0f}))->gameObject();
    hud.nextDay = ui::MakeButton("Next Day Button", hud.nextDayPanel->transform(), RectSpec::Stretch(), "Next Day",
                                 GoColor);
    // Placed against the counter's view, which no language mirrors: it keeps its side in Arabic.
    hud.nextDayPanel->GetComponent<engine::RectTransform>()->layoutDirection = engine::LayoutDirection::LeftToRight;
    hud.nextDay->gameObject()->SetActive(false);

    // Popups.
    hud.bank = BuildBankPanel(root);
    hud.notEnoughCash = hud.bank.panel;
    hud.cash.push_back(hud.bank.cash);
    hud.light.push_back(hud.bank.light);

    Transform* price = Modal("Price Panel", root, {800.0f, 520.0f});
    Label("Title", price, RectSpec::At({0.5f, 1.0f}, {0.0f, -30.0f}, {700.0f, 70.0f}), "Set item price", 40);
    hud.priceUI = price->gameObject();
    hud.priceUI->SetActive(false);

    // The refusal has a line of its own between the field and OK.
    Transform* naming = Modal("Shop Name Panel", root, {760.0f, 420.0f}, {0.0f, 100.0f});
    Label("Prompt", naming, RectSpec::At({0.5f, 1.0f}, {0.0f, -24.0f}, {700.0f, 70.0f}), "Name your shop", 42);
    hud.shopNameInput = ui::MakeInputField("Shop Name Input", naming, RectSpec::Centered({600.0f, 80.0f}, {0.0f, 20.0f}),
                                           "Type a name", 20);
    hud.shopNameInput->shownAs = &engine::ArabicShaper::Shape; // a name typed in Arabic reads right to left
    hud.shopNameOk = ui::MakeButton("OK", naming, RectSpec::At({0.5f, 0.0f}, {0.0f, 24.0f}, {220.0f, 80.0f}), "OK",
                                    GoColor);
    hud.shopNameRefused = Label("Name Required", naming, RectSpec::Centered({700.0f, 44.0f}, {0.0f, -55.0f}),
                                "Enter a name for your shop.", 28, TextAnchor::MiddleCenter, {1.0f, 0.55f, 0.5f, 1.0f})
                              ->gameObject();
    hud.shopNameRefused->SetActive(false);
    hud.shopNamePanel = naming->gameObject();

    // Room under the rows for the desktop's mouse-look row (DesktopHud).
    Transform* settings = Modal("Settings Panel", root, {900.0f, 780.0f});
    Label("Title", settings, RectSpec::At({0.5f, 1.0f}, {0.0f, -24.0f}, {800.0f, 70.0f}), "Settings", 44);
    auto sliderRow = [&](const char* name, const char* caption, float y, float min, float max, float value) {
        Label(std::string(name) + " Caption", settings, RectSpec::At({0.0f, 1.0f}, {40.0f, y}, {290.0f, 60.0f}),
              caption, 34, TextAnchor::MiddleLeft);
        return ui::MakeSlider(name, settings, RectSpec::At({0.0f, 1.0f}, {340.0f, y}, {340.0f, 50.0f}), min, max, value);
    };
    hud.music = sliderRow("Music Slider", "Music", -130.0f, 0.0f, 1.0f, 1.0f);
    hud.sound = sliderRow("Sound Slider", "Sound", -230.0f, 0.0f, 1.0f, 1.0f);
    hud.sensitivity = sliderRow("Sensitivity Slider", "Look speed", -330.0f, 0.2f, 3.0f, 1.0f);
    hud.renderScale = sliderRow("Render Scale Slider", "Render scale", -430.0f, engine::RenderScale::Min,
                                engine::RenderScale::Max, engine::RenderScale::Max);
    hud.musicToggle = ui::MakeButton("Music Toggle", settings, RectSpec::At({1.0f, 1.0f}, {-40.0f, -125.0f}, {160.0f, 70.0f}),
                                     "", ButtonColor);
    hud.soundToggle = ui::MakeButton("Sound Toggle", settings, RectSpec::At({1.0f, 1.0f}, {-40.0f, -225.0f}, {160.0f, 70.0f}),
                                     "", ButtonColor);
    hud.musicToggleImage = hud.musicToggle->GetComponent<engine::Image>();
    hud.soundToggleImage = hud.soundToggle->GetComponent<engine::Image>();
    hud.settingsClose = ui::MakeButton("Close", settings, RectSpec::At({0.5f, 0.0f}, {0.0f, 30.0f}, {240.0f, 90.0f}),
                                       "Close", ButtonColor);
    CatchTapsAround(settings);
    hud.settingsPanel = settings->gameObject();
    hud.settingsPanel->SetActive(false);

    Transform* pause = Modal("Pause Panel", root, {620.0f, 560.0f});
    Label("Title", pause, RectSpec::At({0.5f, 1.0f}, {0.0f, -24.0f}, {560.0f, 70.0f}), "Paused", 44);
    hud.resume = ui::MakeButton("Resume", pause, RectSpec::Centered({360.0f, 90.0f}, {0.0f, 60.0f}), "Resume", GoColor);
    hud.home = ui::MakeButton("Home", pause, RectSpec::Centered({360.0f, 90.0f}, {0.0f, -50.0f}), "Home", ButtonColor);
    hud.restart = ui::MakeButton("Restart", pause, RectSpec::Centered({360.0f, 90.0f}, {0.0f, -160.0f}), "Restart",
                                 ButtonColor);
    CatchTapsAround(pause);
    hud.pausePanel = pause->gameObject();
    hud.pausePanel->SetActive(false);

    // The cash panel: what the customer hands over, the change due, and the till's denominations.
    // The payment panels hang under the corner buttons and end above the screen's foot on the
    // widest phones (978 canvas units high).
    Transform* cash = ui::MakePanel("Cash Panel", root, RectSpec::At({1.0f, 1.0f}, {-30.0f, -130.0f}, {760.0f, 810.0f}),
                                    PanelColor)
                          ->transform();
    Label("Title", cash, RectSpec::At({0.5f, 1.0f}, {0.0f, -20.0f}, {700.0f, 60.0f}), "Cash", 44);
    hud.cashRecieved = AmountLine(cash, "Recieved", "Received", -100.0f, "$00.00");
    hud.cashTotal = AmountLine(cash, "Total", "Total", -170.0f, "$00.00");
    hud.cashChange = AmountLine(cash, "Change", "Change", -240.0f, "$00.00");
    hud.cashGiving = AmountLine(cash, "Giving", "Giving back", -310.0f, "$00.00");
    for (std::size_t i = 0; i < denominations.size(); ++i) {
        const float column = static_cast<float>(i % 4);
        const float row = static_cast<float>(i / 4);
        const std::string label = DenominationLabel(denominations[i]);
        hud.denominations.push_back(ui::MakeButton("Give " + label.substr(1), cash,
                                                   RectSpec::At({0.0f, 1.0f}, {30.0f + 178.0f * column, -400.0f - 120.0f * row},
                                                                {160.0f, 100.0f}),
                                                   label, {0.8f, 0.95f, 0.8f, 1.0f}));
    }
    hud.cashReset = ui::MakeButton("Reset", cash, RectSpec::At({0.0f, 0.0f}, {40.0f, 30.0f}, {300.0f, 100.0f}), "Reset",
                                   ButtonColor);
    hud.cashOk = ui::MakeButton("OK", cash, RectSpec::At({1.0f, 0.0f}, {-40.0f, 30.0f}, {300.0f, 100.0f}), "OK", GoColor);
    hud.cashPutBack = PutBack(cash);
    hud.cashPanel = cash->gameObject();
    hud.cashPanel->SetActive(false);

    // The card terminal: the total, the typed amount and the keypad.
    Transform* card = ui::MakePanel("Card Panel", root, RectSpec::At({1.0f, 1.0f}, {-30.0f, -130.0f}, {620.0f, 810.0f}),
                                    {0.16f, 0.18f, 0.22f, 0.95f})
                          ->transform();
    Label("Title", card, RectSpec::At({0.5f, 1.0f}, {0.0f, -20.0f}, {560.0f, 60.0f}), "Card", 44);
    hud.cardTotal = AmountLine(card, "Total", "Total", -100.0f, "$0.00");
    hud.cardGiving = AmountLine(card, "Giving", "Amount", -170.0f, "$0.00");
    const char* keyOrder[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0"};
    for (int i = 0; i < 11; ++i) {
        const float column = static_cast<float>(i % 3);
        const float row = static_cast<float>(i / 3);
        Button* key = ui::MakeButton(std::string("Key ") + keyOrder[i], card,
                                     RectSpec::At({0.0f, 1.0f}, {45.0f + 180.0f * column, -245.0f - 105.0f * row},
                                                  {160.0f, 95.0f}),
                                     keyOrder[i], ButtonColor);
        hud.keys.emplace_back(keyOrder[i], key);
    }
    hud.cardDelete = ui::MakeButton("Delete", card, RectSpec::At({0.0f, 1.0f}, {405.0f, -560.0f}, {160.0f, 95.0f}),
                                    "Del", {1.0f, 0.85f, 0.6f, 1.0f});
    // A keypad reads 1 2 3 in every language: its keys keep their places in a mirrored panel.
    for (const auto& [digit, key] : hud.keys) key->GetComponent<engine::RectTransform>()->layoutDirection = engine::LayoutDirection::LeftToRight;
    hud.cardDelete->GetComponent<engine::RectTransform>()->layoutDirection = engine::LayoutDirection::LeftToRight;
    hud.cardReset = ui::MakeButton("Reset", card, RectSpec::At({0.0f, 0.0f}, {45.0f, 25.0f}, {250.0f, 100.0f}), "Reset",
                                   ButtonColor);
    hud.cardOk = ui::MakeButton("OK", card, RectSpec::At({1.0f, 0.0f}, {-45.0f, 25.0f}, {250.0f, 100.0f}), "OK", GoColor);
    hud.cardPutBack = PutBack(card);
    hud.cardPanel = card->gameObject();
    hud.cardPanel->SetActive(false);

    return hud;
}

void RaisePopups(const StoreHud& hud) {
    for (engine::GameObject* top : {hud.notEnoughCash, hud.settingsPanel, hud.pausePanel})
        if (top) top->transform()->SetAsLastSibling();
}

} // namespace game::scene
