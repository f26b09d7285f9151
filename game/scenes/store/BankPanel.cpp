#include "game/scenes/store/BankPanel.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/scenes/UiPalette.hpp"

#include <string>

namespace game::scene {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::RectSpec;
using engine::Text;
using engine::TextAnchor;
using engine::Transform;
namespace ui = engine::UiBuilder;
using namespace palette;

namespace {

// Canvas units of the 1920 x 1080 reference; every button is a finger wide at 800 x 450.
const Color BankColor{0.12f, 0.15f, 0.22f, 1.0f};
const Color LightColor{1.0f, 0.9f, 0.4f, 1.0f};

/// A row of the popup: what the player has, and a rewarded ad for more of it.
Button* Offer(Transform* panel, const std::string& name, const std::string& caption, float y, Color amountColor,
              Text*& amount) {
    Transform* row = ui::MakeRect(name, panel, RectSpec::At({0.5f, 1.0f}, {0.0f, y}, {880.0f, 120.0f}))->transform();
    ui::MakeText("Caption", row, RectSpec::At({0.0f, 0.5f}, {20.0f, 0.0f}, {200.0f, 90.0f}), caption, 40,
                 TextAnchor::MiddleLeft, CaptionColor);
    amount = ui::MakeText("Amount", row, RectSpec::At({0.0f, 0.5f}, {230.0f, 0.0f}, {280.0f, 90.0f}), "", 46,
                          TextAnchor::MiddleLeft, amountColor);
    Button* watch = ui::MakeButton("Watch Ad", row, RectSpec::At({1.0f, 0.5f}, {-10.0f, 0.0f}, {340.0f, 110.0f}),
                                   "Watch Ad", GoColor);
    if (Text* text = watch->gameObject()->GetComponentInChildren<Text>(true)) {
        text->fontSize = 40;
        text->color = {0.08f, 0.08f, 0.1f, 1.0f};
    }
    return watch;
}

} // namespace

BankPanel BuildBankPanel(Transform* hudRoot) {
    BankPanel bank;
    // Its backdrop takes every tap that lands on it: none reaches a widget beneath.
    Transform* panel = ui::MakePanel("Not Enough Cash", hudRoot, RectSpec::Centered({960.0f, 620.0f}), BankColor)->transform();
    bank.panel = panel->gameObject();
    ui::MakeText("Text", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -30.0f}, {880.0f, 90.0f}), "Not enough cash or light!", 48,
                 TextAnchor::MiddleCenter, {1.0f, 1.0f, 1.0f, 1.0f});
    bank.watchCash = Offer(panel, "Cash Row", "Cash", -150.0f, MoneyColor, bank.cash);
    bank.watchLight = Offer(panel, "Light Row", "Light", -290.0f, LightColor, bank.light);
    bank.close = ui::MakeButton("Close", panel, RectSpec::At({0.5f, 0.0f}, {0.0f, 30.0f}, {260.0f, 110.0f}), "Close",
                                ButtonColor);
    if (Text* text = bank.close->gameObject()->GetComponentInChildren<Text>(true)) text->fontSize = 40;

    auto show = [](bool shown) {
        return [shown](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(shown); };
    };
    bank.close->onClick.AddPersistentListener(bank.panel, show(false));
    bank.open = ui::MakeButton("Bank Button", hudRoot, RectSpec::Centered({10.0f, 10.0f}), "");
    bank.open->gameObject()->SetActive(false);
    bank.open->onClick.AddPersistentListener(bank.panel, show(true));
    bank.panel->SetActive(false);
    return bank;
}

void WireBankPanel(const BankPanel& bank, UIHandler* hud) {
    if (!hud) return;
    bank.watchCash->onClick.AddPersistentListener(hud, &UIHandler::RewardPlayer);
    bank.watchLight->onClick.AddPersistentListener(hud, &UIHandler::RewardLightPlayer);
}

} // namespace game::scene
