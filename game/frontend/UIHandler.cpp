#include "game/frontend/UIHandler.hpp"

namespace game {

engine::Button* UIHandler::InteractHandBtn() { return nullptr; } // Not built yet.
engine::GameObject* UIHandler::InteractHandObj() { return nullptr; } // Not built yet.
engine::GameObject* UIHandler::PriceUI() { return nullptr; } // Not built yet.
engine::GameObject* UIHandler::NotEnoughCash() { return nullptr; } // Not built yet.
engine::CanvasGroup* UIHandler::ControlsCG() { return nullptr; } // Not built yet.
engine::Button* UIHandler::DropBoxBtn() { return nullptr; } // Not built yet.
engine::Button* UIHandler::DisposeBoxBtn() { return nullptr; } // Not built yet.
ShelfItemPriceUIHandler* UIHandler::ShelfItemPriceUI() { return nullptr; } // Not built yet.
void UIHandler::DisableInteractBtn() {} // Not built yet.

void UIHandler::Start() {} // Not built yet.
void UIHandler::Update() {} // Not built yet.
void UIHandler::RewardPlayer() {} // Not built yet.
void UIHandler::RewardLightPlayer() {} // Not built yet.
void UIHandler::GoToHome() {} // Not built yet.
void UIHandler::Restart() {} // Not built yet.
void UIHandler::PauseAd() {} // Not built yet.
void UIHandler::Resume() {} // Not built yet.
void UIHandler::SetMusic(engine::Slider* /*slider*/) {} // Not built yet.
void UIHandler::SetSound(engine::Slider* /*slider*/) {} // Not built yet.
void UIHandler::GiveCashReward() {} // Not built yet.
void UIHandler::GiveLightReward() {} // Not built yet.

} // namespace game
