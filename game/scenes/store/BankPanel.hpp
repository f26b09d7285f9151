#pragma once

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace game {
class UIHandler;
}

namespace game::scene {

/// The store's one "not enough" popup, "HUD/Not Enough Cash": it says the cash or light falls
/// short, shows both, and offers the ways to get more, each a rewarded ad that plays only when
/// the player presses its Watch Ad. Every shortage and the laptop's Get More open this one
/// popup, so a shortage never shows two stacked popups.
struct BankPanel {
    engine::GameObject* panel = nullptr; ///< the popup (the HUD's notEnoughCash); inactive until opened
    engine::Text* cash = nullptr;        ///< the saved cash, kept up to date by the HUD
    engine::Text* light = nullptr;       ///< the saved light, kept up to date by the HUD
    engine::Button* watchCash = nullptr; ///< "Cash Row/Watch Ad": a rewarded ad for cash
    engine::Button* watchLight = nullptr; ///< "Light Row/Watch Ad": a rewarded ad for light
    engine::Button* close = nullptr;
    engine::Button* open = nullptr;      ///< "Bank Button": never shown; the `bank` clicked for a player who is short
};

/// Builds the inactive popup under `hudRoot`, and its opener.
BankPanel BuildBankPanel(engine::Transform* hudRoot);

/// The ads go through the HUD's reward actions (30 cash, 10 light).
void WireBankPanel(const BankPanel& bank, UIHandler* hud);

} // namespace game::scene
