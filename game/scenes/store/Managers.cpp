#include "game/scenes/store/Managers.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/progression/XPManager.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/Building.hpp"
#include "game/scenes/store/Shelves.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

namespace game::scene {

using engine::GameObject;

void WireGameManager(GameManager& manager, const StoreHud& hud, const Building& building, const Shelves& shelves,
                     CheckoutHandler* counter, const std::vector<Customer*>& customers, GameObject* shopLight,
                     const StoreLayout& layout) {
    manager.checkoutHandler = counter;
    for (ShelfParentHandler* unit : shelves.units) manager.shelfParentHandlers.push_back(unit);
    manager.openSign = building.openSign;
    manager.closeSign = building.closeSign;
    manager.leaveCheckoutBtn = hud.leaveCheckout->gameObject();
    for (Customer* c : customers) manager.customer.push_back(c);
    manager.ShelfTemplate = shelves.shelfTemplate;
    manager.maxAditionalShelfCount = AddedShelfUnitRoom(layout);
    manager.enterName = hud.shopNameInput;
    manager.shopName = building.shopName;
    manager.enterShopName.push_back(hud.shopNamePanel);
    manager.shopNameRefused = hud.shopNameRefused;
    manager.shopLight = shopLight;
    manager.nextdayPanel = hud.nextDayPanel;
    manager.nextDayBtn = hud.nextDay->gameObject();
}

void BuildXPManager(const StoreHud& hud, const Catalogue& catalogue) {
    auto* xp = GameObject::Create("XPManager")->AddComponent<XPManager>();
    xp->progressBar = hud.xpBar;
    xp->progressText = hud.levelText;
    xp->xpTxt = hud.xpText;
    xp->XPThresholds = catalogue.XPThresholds;
    xp->StoreLevels = catalogue.StoreLevels;
}

void BuildInstructionBanner(const StoreHud& hud) {
    auto* banner = GameObject::Create("InstructionHandler")->AddComponent<InstructionHandler>();
    banner->cG = hud.instruction;
    banner->txt = hud.instructionText;
}

void BuildSoundManager() {
    // The sound manager lives for the whole run; a store loaded straight away brings its own.
    if (!engine::Engine::Current()->FindObjectOfType<SoundManager>(true)) {
        GameObject* soundObject = GameObject::Create("SoundManager");
        auto* sound = soundObject->AddComponent<SoundManager>();
        sound->UseGeneratedSounds();
        sound->BG = MakeNode("Music", soundObject->transform())->AddComponent<engine::AudioSource>();
    }
}

} // namespace game::scene
