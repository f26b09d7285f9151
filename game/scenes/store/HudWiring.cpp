#include "game/scenes/store/HudWiring.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/interaction/RaycastHandler.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/StoreScene.hpp"
#include "game/scenes/store/BankPanel.hpp"
#include "game/scenes/store/PricePanel.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

namespace game::scene {

using engine::GameObject;
using engine::Transform;

UIHandler* WireHud(StoreHud& hud, const HudTargets& targets) {
    auto show = [](GameObject*, bool active) {
        return [active](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(active); };
    };
    engine::CanvasGroup* controls = hud.controls;
    auto showControls = [](engine::Object* target) { static_cast<engine::CanvasGroup*>(target)->alpha = 1.0f; };

    GameObject* hudObject = GameObject::Create("UIHandler");
    auto* ui = hudObject->AddComponent<UIHandler>();
    ui->interactHandBtn = hud.hand;
    ui->priceUI = hud.priceUI;
    ui->notEnoughCash = hud.notEnoughCash;
    // The popup's ads pay through the HUD. It stays until the player closes it: one that went by
    // itself would let the tap meant for it land on whatever lay beneath.
    WireBankPanel(hud.bank, ui);
    ui->controlsCG = controls;
    ui->dropBoxBtn = hud.dropBox;
    ui->disposeBoxBtn = hud.disposeBox;
    auto* pricePanel = hud.priceUI->AddComponent<ShelfItemPriceUIHandler>();
    ui->shelfItemPriceUIHandler = pricePanel;
    // Short of light or boosters: the popup of the ways to get more, as for the deliveries.
    const PricePanel priceWidgets = BuildPricePanel(hud.priceUI, hud.canvas->transform());
    WirePricePanel(priceWidgets, pricePanel, hud.bank.open);
    hud.priceClose = priceWidgets.close;
    hud.priceDone = priceWidgets.priceDone;
    hud.priceDoneOk = priceWidgets.priceDoneOk;
    for (engine::Text* t : hud.cash) ui->cashTxt.push_back(t);
    for (engine::Text* t : hud.light) ui->lightTxt.push_back(t);
    for (engine::Text* t : hud.boosters) ui->boosterTxt.push_back(t);
    ui->music = hud.music;
    ui->sound = hud.sound;
    ui->on = targets.assets->MakeSprite("On", {0.45f, 0.85f, 0.45f, 1.0f}, "ON");
    ui->off = targets.assets->MakeSprite("Off", {0.85f, 0.35f, 0.35f, 1.0f}, "OFF");
    ui->musicToggle = hud.musicToggleImage;
    ui->soundToggle = hud.soundToggleImage;
    ui->musicBtn = hud.musicToggle;
    ui->soundBtn = hud.soundToggle;
    ui->rotationS = hud.sensitivity;
    ui->renderScaleS = hud.renderScale;

    hud.pause->onClick.AddPersistentListener(hud.pausePanel, show(hud.pausePanel, true));
    hud.pause->onClick.AddPersistentListener(ui, &UIHandler::PauseAd);
    hud.resume->onClick.AddPersistentListener(hud.pausePanel, show(hud.pausePanel, false));
    hud.resume->onClick.AddPersistentListener(ui, &UIHandler::Resume);
    hud.home->onClick.AddPersistentListener(ui, &UIHandler::GoToHome);
    hud.restart->onClick.AddPersistentListener(ui, &UIHandler::Restart);
    hud.settings->onClick.AddPersistentListener(hud.settingsPanel, show(hud.settingsPanel, true));
    hud.settings->onClick.AddPersistentListener(ui, &UIHandler::PauseAd);
    hud.settingsClose->onClick.AddPersistentListener(hud.settingsPanel, show(hud.settingsPanel, false));
    hud.settingsClose->onClick.AddPersistentListener(ui, &UIHandler::Resume);
    hud.rewardCash->onClick.AddPersistentListener(ui, &UIHandler::RewardPlayer);
    hud.rewardLight->onClick.AddPersistentListener(ui, &UIHandler::RewardLightPlayer);
    hud.laptopClose->onClick.AddPersistentListener(hud.laptopPanel, show(hud.laptopPanel, false));
    hud.laptopClose->onClick.AddPersistentListener(controls, showControls);
    // Still looking at the laptop after closing it: the view's target is offered again.
    hud.laptopClose->onClick.AddPersistentListener(targets.ray, [](engine::Object* target) {
        static_cast<RaycastHandler*>(target)->interactableObject = nullptr;
    });
    GameManager* manager = targets.manager;
    hud.shopNameOk->onClick.AddPersistentListener(manager, &GameManager::ConfirmShopName);
    hud.dropBox->onClick.AddPersistentListener(manager, &GameManager::DropCurrentBox);
    Transform* mouth = targets.binMouth;
    hud.disposeBox->onClick.AddPersistentListener(manager, [mouth](engine::Object* target) {
        static_cast<GameManager*>(target)->DisposeCurrentBox(mouth);
    });
    // The next-day button carries only the day cycle's own action, added when the day ends: it
    // opens the shop and reloads the store itself, so an action wired here would load twice.

    // The signs open and close the shop.
    targets.closeSign->GetComponent<SimpleInteractableObj>()->interactEvent.AddPersistentListener(
        manager, [](engine::Object* target) { static_cast<GameManager*>(target)->OpenCloseShop(true); });
    targets.openSign->GetComponent<SimpleInteractableObj>()->interactEvent.AddPersistentListener(
        manager, [](engine::Object* target) { static_cast<GameManager*>(target)->OpenCloseShop(false); });

    // Checkout mode: the register enters it, the leave button ends it. While it lasts the view is
    // the checkout camera's, so taps go through it.
    Transform* cashRegister = targets.counter->gameObject()->transform()->Find("Cash Register");
    auto* register_ = cashRegister->gameObject()->GetComponent<SimpleInteractableObj>();
    engine::Camera* playerCamera = targets.playerCamera;
    register_->interactEvent.AddPersistentListener(manager, [](engine::Object* target) {
        static_cast<GameManager*>(target)->CanStartChecking(true);
    });
    register_->interactEvent.AddPersistentListener(playerCamera, [](engine::Object* target) {
        static_cast<engine::Camera*>(target)->SetEnabled(false);
    });
    // The banner said what the register does; at the counter it would lie under the payment panels.
    register_->interactEvent.AddPersistentListener(hud.instruction, [](engine::Object* target) {
        static_cast<engine::CanvasGroup*>(target)->alpha = 0.0f;
    });
    hud.leaveCheckout->onClick.AddPersistentListener(manager, [](engine::Object* target) {
        static_cast<GameManager*>(target)->CanStartChecking(false);
    });
    hud.leaveCheckout->onClick.AddPersistentListener(playerCamera, [](engine::Object* target) {
        static_cast<engine::Camera*>(target)->SetEnabled(true);
    });
    hud.leaveCheckout->onClick.AddPersistentListener(controls, showControls);
    return ui;
}

} // namespace game::scene
