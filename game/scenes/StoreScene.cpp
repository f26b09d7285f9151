#include "game/scenes/StoreScene.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/GameManager.hpp"
#include "game/customers/Customer.hpp"
#include "game/guidance/PointerPlacement.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/scenes/Characters.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/Bin.hpp"
#include "game/scenes/store/Building.hpp"
#include "game/scenes/store/Catalogue.hpp"
#include "game/scenes/store/CheckoutCounter.hpp"
#include "game/scenes/store/DayCycle.hpp"
#include "game/scenes/store/DeliveryDisplay.hpp"
#include "game/scenes/store/DeliveryPoint.hpp"
#include "game/scenes/store/DesktopHud.hpp"
#include "game/scenes/store/HudWiring.hpp"
#include "game/scenes/store/Laptop.hpp"
#include "game/scenes/store/LaptopDesk.hpp"
#include "game/scenes/store/Managers.hpp"
#include "game/scenes/store/ObjectPlacement.hpp"
#include "game/scenes/store/Parts.hpp"
#include "game/scenes/store/PaymentWiring.hpp"
#include "game/scenes/store/Player.hpp"
#include "game/scenes/store/Shelves.hpp"
#include "game/scenes/store/Tutorial.hpp"
#include "game/scenes/store/Walkers.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <string>
#include <vector>

namespace game {

using engine::Color;
using engine::GameObject;
using namespace game::scene;

// The sprite lives on the heap and this component keeps the owning pointer, so the raw pointer
// returned stays valid while sprites_ grows. Names are not checked for duplicates: a second call
// with the same name adds a second sprite.
engine::Sprite* StoreAssets::MakeSprite(const std::string& name, Color color, const std::string& label) {
    auto sprite = std::make_unique<engine::Sprite>();
    sprite->name = name;
    sprite->color = color;
    sprite->label = label;
    sprites_.push_back(std::move(sprite));
    return sprites_.back().get();
}

// Returns non-owning pointers in the order the sprites were made. The list is a snapshot, so a
// sprite made afterwards is not in it.
std::vector<engine::Sprite*> StoreAssets::Sprites() const {
    std::vector<engine::Sprite*> out;
    for (const auto& sprite : sprites_) out.push_back(sprite.get());
    return out;
}

// First of two possible builds: it takes the furniture where the layout put it, and Start repeats
// the work only if saved placements have moved something. Without a running engine there is no nav
// mesh service, so it returns quietly.
void StoreNavMeshBaker::Awake() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    // A failed build is logged and the scene carries on; the store still loads, only without paths
    // for its customers.
    if (!engine->GetService<engine::NavMesh>().Build())
        engine::Log::Error("Store: the nav mesh could not be built; customers cannot walk");
}

// Rebuilds the mesh when at least one movable object has been put back at a saved place, since the
// mesh from Awake still has the hole at its old spot. It needs the ObjectMover to exist, which
// BuildManagers ensures by creating it before this component is added.
void StoreNavMeshBaker::Start() {
    // Movable objects put themselves back in their own Start, which runs before this one.
    const ObjectMover* mover = ObjectMover::Instance();
    // Becomes true at the first placed object and stays so. Null entries and objects without a
    // SaveLoadTransform yield a null placement and are passed over.
    bool moved = false;
    for (const auto& object : mover->movableObjects)
        if (auto* placement = object ? object->GetComponent<SaveLoadTransform>() : nullptr)
            moved = moved || placement->isPlaced;
    engine::Engine* engine = engine::Engine::Current();
    // The order of the conditions matters: Rebuild is reached only when something moved and an
    // engine is running, so an unchanged store pays for one build, not two.
    if (moved && engine && !engine->GetService<engine::NavMesh>().Rebuild())
        engine::Log::Error("Store: the nav mesh could not be rebuilt round the furniture; customers cannot walk");
}

// The store is built in the order below: the engine runs components in the order they were
// created, and saved keys and playtests name objects by their paths, so a step keeps its place.
void BuildStoreScene(engine::Scene&) {
    const StoreLayout layout = LoadStoreLayout();
    const Catalogue catalogue = LoadCatalogue();
    auto* assets = GameObject::Create("Store Assets")->AddComponent<StoreAssets>();

    DayCycle dayCycle = BuildDayCycle(layout);
    const Building building = BuildBuilding(layout);
    AllProducts* allProducts = BuildCatalogue(catalogue, *assets);
    StoreHud hud = BuildStoreHud(layout.denominations);
    BuildDayCycleHud(dayCycle, hud.canvas->transform());
    LaptopScreen laptop = BuildLaptopScreen(hud.canvas->transform(), catalogue.products, allProducts->allProducts);
    hud.laptopPanel = laptop.panel;
    hud.laptopClose = laptop.close;
    hud.cash.push_back(laptop.cash);
    // The game manager comes first among the controllers, so its rebuilt units exist before the
    // shelves restore and the nav mesh is built.
    GameManager* gameManager = GameObject::Create("GameManager")->AddComponent<GameManager>();

    // The furniture, the player and the people.
    const Shelves shelves = BuildShelves(layout, hud);
    const CheckoutCounter checkout = BuildCheckoutCounter(layout);
    GameObject* laptopPointer = BuildLaptopDesk(layout, hud.laptopPanel);
    const Bin bin = BuildBin(layout, gameManager);
    const StorePlayer player = BuildPlayer(layout, hud);
    const DeliveryDisplay deliveryDisplay = BuildDeliveryDisplay(hud.canvas->transform(), {hud.cashPanel, hud.cardPanel});
    // Short of light, the speed-up opens the popup of the ways to get more.
    const DeliveryPoint delivery =
        BuildDeliveryPoint(layout, catalogue, *allProducts, shelves.shelfTemplate, deliveryDisplay, hud.bank.open);
    // Over the boxes' patch while the player waits, then over the first box that lies there.
    GameObject* deliveryPointer = MakePointer("Delivery Pointer", delivery.point->transform(), {0.0f, 1.4f, 0.0f});
    deliveryPointer->GetComponent<PointerPlacement>()->deliveries = delivery.deliveries;
    const std::vector<Customer*> customers = BuildCustomers(
        layout, {.counter = checkout.counter, .checkoutCamera = checkout.checkoutCamera, .look = checkout.customerLook});
    BuildWalkers(layout);

    // The wiring, then the managers.
    WirePayments(hud, checkout.counter, layout.denominations);
    UIHandler* ui = WireHud(hud, {.assets = assets,
                                  .manager = gameManager,
                                  .ray = player.ray,
                                  .playerCamera = player.camera,
                                  .counter = checkout.counter,
                                  .openSign = building.openSign,
                                  .closeSign = building.closeSign,
                                  .binMouth = bin.mouth});
    hud.aimMark = BuildDesktopHud(hud, player.controller);
    WireGameManager(*gameManager, hud, building, shelves, checkout.counter, customers, dayCycle.shopLight, layout);
    BuildXPManager(hud, catalogue);
    BuildInstructionBanner(hud);
    TutorialManager* tutorial = BuildTutorialManager(hud, player.controller,
                                                     {.laptop = laptopPointer,
                                                      .delivery = deliveryPointer,
                                                      .shelf = shelves.shelfPointer,
                                                      .bin = bin.pointer,
                                                      .price = shelves.pricePointer,
                                                      .shop = building.shopPointer,
                                                      .counter = checkout.counterPointer,
                                                      .doorIn = building.doorInPointer,
                                                      .doorOut = building.doorOutPointer});
    BuildObjectMover(layout, hud);
    WireLaptopScreen(laptop, delivery.deliveries, hud.notEnoughCash, tutorial);
    WireTutorial(*tutorial, hud, checkout.counterPointer);
    WireDayCycle(dayCycle, ui);
    BuildSoundManager();

    RaisePopups(hud);
    GameObject::Create("NavMesh")->AddComponent<StoreNavMeshBaker>();
}

} // namespace game
