#include "game/shelves/GreenShelfBuyHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SharedPref.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/progression/XPManager.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <algorithm>

namespace game {

namespace {

std::int32_t StoreLevel() { return engine::Prefs::GetInt(XPManager::LevelKey, 0); }

} // namespace

// The key depends on the unit object's name: renaming a unit in the scene loses its saved
// purchase, and two units with the same name would share one flag.
std::string GreenShelfBuyHandler::SaveKey() const {
    const ShelfParentHandler* unit = shelfParentHandler.get();
    return std::string(SharedPref::IsShelfBought) + (unit ? unit->gameObject()->name : std::string());
}

void GreenShelfBuyHandler::OnEnable() { Restore(); }

void GreenShelfBuyHandler::Restore() {
    const std::string key = SaveKey();
    // With no saved flag, isBought keeps the value set in the scene, so a unit can start out
    // bought.
    if (engine::Prefs::HasKey(key)) isBought = SaveCodec::GetFlag(key);
    CheckMat();
}

void GreenShelfBuyHandler::CheckMat() {
    const std::vector<engine::Material>& look = isBought ? shelfMat : green;
    // The shorter list sets the limit: with 3 renderers and 2 materials, the third renderer keeps
    // what it has.
    const std::size_t count = std::min(look.size(), meshRenderer.size());
    for (std::size_t i = 0; i < count; ++i)
        if (engine::MeshRenderer* renderer = meshRenderer[i].get()) renderer->material = look[i];
    // A bought unit stands in the store as a working one; the scene may have kept it switched off.
    if (isBought)
        if (ShelfParentHandler* unit = shelfParentHandler.get()) unit->gameObject()->SetActive(true);
    // A bought slot switches itself off, which also takes it out of the player's aim and frees the
    // shelves behind it.
    gameObject()->SetActive(!isBought);
}

void GreenShelfBuyHandler::Interact() {
    engine::Log::Info("Added Listener");
    if (engine::Button* hand = UIHandler::InteractHandBtn()) {
        hand->gameObject()->SetActive(true);
        // The button may be pressed after this slot is gone, so the listener holds a Ref and
        // checks it.
        hand->onClick.AddListener([self = engine::Ref<GreenShelfBuyHandler>(this)] {
            if (self) self->Offer();
        });
    }
}

void GreenShelfBuyHandler::Offer() {
    const std::int32_t level = StoreLevel();
    engine::Log::Info(std::to_string(level));
    engine::Log::Info("myOpening = " + std::to_string(myOpening));
    engine::Log::Info(level < myOpening ? "True" : "False");
    const std::string price = MoneyFormat::General(cash);
    if (engine::Text* text = cashTxt.get()) text->text = SheetText::Show("You can buy this shelf with {0}$", {price});
    if (level < myOpening) {
        if (TutorialManager* tutorial = TutorialManager::Instance())
            tutorial->SetTutTxt(SheetText::Show("Upgrade your store level to {0} and {1} cash to purchase this shelf.",
                                                {std::to_string(myOpening), price}));
        return;
    }
    if (engine::GameObject* panel = buyShelfPanel.get()) panel->SetActive(true);
    if (engine::Button* buy = buyBtn.get()) {
        buy->onClick.RemoveAllListeners();
        buy->onClick.AddListener([self = engine::Ref<GreenShelfBuyHandler>(this)] {
            if (self) self->TryBuy();
        });
    }
    Restore();
    UIHandler::DisableInteractBtn();
}

void GreenShelfBuyHandler::TryBuy() {
    // A player with no saved cash counts as holding 100.
    const float held = engine::Prefs::GetFloat(SharedPref::Cash, 100.0f);
    if (isBought) return; // a second press after buying pays nothing
    // Exact cash suffices: 250 held at a price of 200 leaves 50, and 200 held leaves 0.
    if (held >= cash) {
        engine::Prefs::SetFloat(SharedPref::Cash, held - cash);
        Buy();
    } else if (engine::Button* button = openShop.get()) {
        button->onClick.Invoke();
    }
}

void GreenShelfBuyHandler::Buy() {
    // The purchase is saved before the look changes, because CheckMat works from isBought and
    // switches this slot off.
    SaveCodec::SetFlag(SaveKey(), true);
    isBought = true;
    // The unit takes its own look at once, not only after the next start.
    CheckMat();
    if (ShelfParentHandler* unit = shelfParentHandler.get()) unit->gameObject()->SetActive(true);
    gameObject()->SetActive(false);
}

} // namespace game
