#include "game/scenes/store/DesktopHud.hpp"

#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/DesktopControls.hpp"
#include "game/frontend/PanelPlayerLock.hpp"
#include "game/scenes/StoreHud.hpp"

#include <string>

namespace game::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectSpec;
namespace ui = engine::UiBuilder;

/// The key's letter in a dark corner badge of `button`.
GameObject* KeyBadge(engine::Button* button, engine::Key key) {
    engine::Image* badge = ui::MakePanel("Key", button->transform(), RectSpec::At({0.0f, 1.0f}, {8.0f, -8.0f}, {46.0f, 46.0f}),
                                         Color(0.1f, 0.1f, 0.12f, 0.85f));
    badge->raycastTarget = false;
    ui::MakeText("Letter", badge->transform(), RectSpec::Stretch(), std::string(engine::KeyName(key)), 30)->color =
        Color(1.0f);
    // The button's word keeps right of the badge, so a long translation never runs under it.
    if (engine::Transform* label = button->transform()->Find("Text"))
        if (auto* rect = label->gameObject()->GetComponent<engine::RectTransform>()) {
            constexpr float Inset = 8.0f + 46.0f;
            rect->sizeDelta.x -= Inset;
            rect->anchoredPosition.x += Inset * 0.5f;
        }
    return badge->gameObject();
}

/// A small dot with a dark rim in the middle of the screen, readable on light and dark walls:
/// "Crosshair" shows for the device in use, its "Mark" goes while a unit is carried.
GameObject* Crosshair(engine::Transform* parent) {
    engine::Transform* crosshair = ui::MakeRect("Crosshair", parent, RectSpec::Centered({18.0f, 18.0f}))->transform();
    engine::Image* rim = ui::MakePanel("Mark", crosshair, RectSpec::Stretch(), Color(0.0f, 0.0f, 0.0f, 0.6f));
    rim->raycastTarget = false;
    ui::MakePanel("Dot", rim->transform(), RectSpec::Centered({8.0f, 8.0f}), Color(1.0f))->raycastTarget = false;
    return crosshair->gameObject();
}

engine::CanvasGroup* Group(GameObject* object) {
    auto* group = object->GetComponent<engine::CanvasGroup>();
    return group ? group : object->AddComponent<engine::CanvasGroup>();
}

/// Texts that speak of tapping, and what they say to a player with a mouse.
const std::pair<const char*, const char*> ClickWords[] = {{"Now tap Buy", "Now click Buy"}};

/// Beside each label of `root` that speaks of tapping, a "Desktop Text" copy that speaks of clicking;
/// the touch words are only shown on a touch screen, the mouse words elsewhere.
void AddClickWords(engine::Transform* root, DesktopControls& keys) {
    for (engine::Text* label : root->gameObject()->GetComponentsInChildren<engine::Text>(true)) {
        for (const auto& [tap, click] : ClickWords) {
            if (label->text != tap) continue;
            engine::Transform* parent = label->transform()->parent();
            engine::Text* words = ui::MakeText("Desktop Text", parent, RectSpec::Stretch(), click, label->fontSize,
                                               label->alignment);
            const auto* from = label->GetComponent<engine::RectTransform>();
            auto* to = words->GetComponent<engine::RectTransform>();
            to->anchorMin = from->anchorMin;
            to->anchorMax = from->anchorMax;
            to->pivot = from->pivot;
            to->anchoredPosition = from->anchoredPosition;
            to->sizeDelta = from->sizeDelta;
            words->color = label->color;
            words->outlineColor = label->outlineColor;
            words->raycastTarget = false;
            keys.touchOnly.emplace_back(Group(label->gameObject()));
            keys.desktopOnly.emplace_back(words->gameObject());
        }
    }
}

/// The settings' row for looking without holding a button, under the other rows.
GameObject* MouseLookRow(engine::Transform* settings, DesktopControls& keys) {
    GameObject* row = ui::MakeRect("Mouse Look Row", settings, RectSpec::Stretch())->gameObject();
    auto label = [&](const char* name, float y, float height, const char* text, int size) {
        engine::Text* t = ui::MakeText(name, row->transform(), RectSpec::At({0.0f, 1.0f}, {40.0f, y}, {640.0f, height}),
                                       text, size, engine::TextAnchor::MiddleLeft);
        t->color = Color(1.0f);
        t->outlineColor = {0.0f, 0.0f, 0.0f, 0.75f};
        t->raycastTarget = false;
    };
    label("Mouse Look Caption", -510.0f, 56.0f, "Look around without holding a button", 34);
    label("Mouse Look Note", -574.0f, 40.0f, "Click the world to take the mouse, Esc to free it", 26);
    engine::Button* toggle = ui::MakeButton("Mouse Look Toggle", row->transform(),
                                            RectSpec::At({1.0f, 1.0f}, {-40.0f, -525.0f}, {160.0f, 70.0f}), "",
                                            Color(0.85f, 0.85f, 0.85f, 1.0f));
    keys.mouseLookToggle = toggle;
    keys.mouseLookToggleImage = toggle->GetComponent<engine::Image>();
    return row;
}


} // namespace

GameObject* BuildDesktopHud(const StoreHud& hud, engine::FirstPersonController* player) {
    auto* keys = GameObject::Create("DesktopControls")->AddComponent<DesktopControls>();
    keys->hand = hud.hand;
    keys->dropBox = hud.dropBox;
    keys->disposeBox = hud.disposeBox;
    keys->pause = hud.pause;
    keys->player = player;
    // Esc closes whichever of these is drawn on top; the name panel must be answered, so it keeps
    // Esc from pausing under it but stays.
    const std::pair<GameObject*, engine::Button*> closable[] = {
        {hud.settingsPanel, hud.settingsClose}, {hud.pausePanel, hud.resume},
        {hud.laptopPanel, hud.laptopClose},     {hud.notEnoughCash, hud.bank.close},
        {hud.priceUI, hud.priceClose},          {hud.priceDone, hud.priceDoneOk},
        {hud.buyShelfPanel, hud.buyShelfClose}, {hud.cashPanel, hud.cashPutBack},
        {hud.cardPanel, hud.cardPutBack},       {hud.shopNamePanel, nullptr}};
    for (const auto& [panel, close] : closable) {
        if (!panel) continue;
        keys->panels.emplace_back(panel);
        keys->closeButtons.emplace_back(close);
    }
    // The panels that hold the player still while they are open.
    for (GameObject* panel : {hud.settingsPanel, hud.pausePanel, hud.laptopPanel})
        if (panel) panel->AddComponent<PanelPlayerLock>()->controller = player;

    // The crosshair fades with the on-screen controls, so a panel hides it too.
    GameObject* crosshair = Crosshair(hud.controls->transform());
    keys->desktopOnly.emplace_back(crosshair);
    keys->desktopOnly.emplace_back(KeyBadge(hud.hand, DesktopControls::UseKey));
    keys->desktopOnly.emplace_back(KeyBadge(hud.dropBox, DesktopControls::DropKey));
    keys->desktopOnly.emplace_back(KeyBadge(hud.disposeBox, DesktopControls::DisposeKey));
    keys->touchOnly.emplace_back(Group(hud.joystick->gameObject()));
    // The walking and looking hints stay, in the words of the device in use.
    for (GameObject* hint : {hud.moveHint, hud.turnHint}) {
        if (!hint) continue;
        if (engine::Transform* touchText = hint->transform()->Find("Text"))
            keys->touchOnly.emplace_back(Group(touchText->gameObject()));
        if (engine::Transform* desktopText = hint->transform()->Find("Desktop Text"))
            keys->desktopOnly.emplace_back(desktopText->gameObject());
    }
    if (hud.settingsPanel) keys->desktopOnly.emplace_back(MouseLookRow(hud.settingsPanel->transform(), *keys));
    AddClickWords(hud.canvas->transform(), *keys);
    return crosshair->transform()->Find("Mark")->gameObject();
}

} // namespace game::scene
