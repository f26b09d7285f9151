#include "game/scenes/StoreScene.hpp"

#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/render/Light.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/render/ParticleEffect.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/checkout/CardPaymentCheckout.hpp"
#include "game/checkout/CashPaymentCheckout.hpp"
#include "game/checkout/CheckoutHandler.hpp"
#include "game/checkout/CurrencyPoolingSystem.hpp"
#include "game/checkout/CurruncyMover.hpp"
#include "game/checkout/DAndC.hpp"
#include "game/checkout/NumPad.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/Product.hpp"
#include "game/customers/Customer.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/scenes/store/Walkers.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/interaction/MaterialTransparencyOscillation.hpp"
#include "game/interaction/ObjectMover.hpp"
#include "game/interaction/FallGuard.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/interaction/RaycastHandler.hpp"
#include "game/interaction/SimpleInteractableObj.hpp"
#include "game/progression/LightingManager.hpp"
#include "game/progression/XPManager.hpp"
#include "game/scenes/Characters.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/BankPanel.hpp"
#include "game/scenes/store/DayCycle.hpp"
#include "game/scenes/store/DeliveryDisplay.hpp"
#include "game/scenes/store/DesktopHud.hpp"
#include "game/scenes/store/DeliveryPoint.hpp"
#include "game/scenes/store/Laptop.hpp"
#include "game/scenes/store/Street.hpp"
#include "game/scenes/store/TiledSurface.hpp"
#include "game/scenes/store/Tutorial.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceTagSetter.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/scenes/store/LockedUnits.hpp"
#include "game/scenes/store/PricePanel.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <algorithm>
#include <string>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;
using namespace game::scene;

engine::Sprite* StoreAssets::MakeSprite(const std::string& name, Color color, const std::string& label) {
    auto sprite = std::make_unique<engine::Sprite>();
    sprite->name = name;
    sprite->color = color;
    sprite->label = label;
    sprites_.push_back(std::move(sprite));
    return sprites_.back().get();
}

std::vector<engine::Sprite*> StoreAssets::Sprites() const {
    std::vector<engine::Sprite*> out;
    for (const auto& sprite : sprites_) out.push_back(sprite.get());
    return out;
}

void StoreNavMeshBaker::Awake() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    if (!engine->GetService<engine::NavMesh>().Build())
        engine::Log::Error("Store: the nav mesh could not be built; customers cannot walk");
}

void StoreNavMeshBaker::Start() {
    // Movable objects put themselves back in their own Start, which runs before this one.
    const ObjectMover* mover = ObjectMover::Instance();
    bool moved = false;
    for (const auto& object : mover->movableObjects)
        if (auto* placement = object ? object->GetComponent<SaveLoadTransform>() : nullptr)
            moved = moved || placement->isPlaced;
    engine::Engine* engine = engine::Engine::Current();
    if (moved && engine && !engine->GetService<engine::NavMesh>().Rebuild())
        engine::Log::Error("Store: the nav mesh could not be rebuilt round the furniture; customers cannot walk");
}

namespace {

const Color WallColor{0.9f, 0.88f, 0.82f, 1.0f};
const Color FloorColor{0.72f, 0.7f, 0.66f, 1.0f};
const Color PavementColor{0.55f, 0.55f, 0.57f, 1.0f};
const Color GlassColor{0.65f, 0.85f, 1.0f, 0.28f};
const Color MetalColor{0.42f, 0.44f, 0.48f, 1.0f};
const Color ShelfColor{0.86f, 0.86f, 0.88f, 1.0f};
const Color WoodColor{0.55f, 0.36f, 0.2f, 1.0f};
const Color HintColor{1.0f, 0.85f, 0.15f, 1.0f};
constexpr std::uint32_t AllButHeldBox = ~(1u << HeldBoxLayer);

/// Everything one builder step hands to the next.
struct Store {
    StoreLayout layout;
    Catalogue catalogue;
    StoreAssets* assets = nullptr;
    StoreHud hud;
    LaptopScreen laptop;
    AllProducts* allProducts = nullptr;
    PendingDelivery* deliveries = nullptr;
    UIHandler* ui = nullptr;
    GameManager* gameManager = nullptr;
    CheckoutHandler* counter = nullptr;
    engine::Camera* playerCamera = nullptr;
    engine::Camera* checkoutCamera = nullptr;
    Transform* customerLook = nullptr;
    Transform* binMouth = nullptr;
    GameObject* openSign = nullptr;
    GameObject* closeSign = nullptr;
    GameObject* shopLight = nullptr;
    DayCycle dayCycle;
    engine::WorldText* shopName = nullptr;
    std::vector<ShelfParentHandler*> units;
    GameObject* shelfTemplate = nullptr;
    std::vector<Customer*> customers;
    engine::FirstPersonController* fpc = nullptr;
    PlayerHandler* playerHandler = nullptr;
    RaycastHandler* ray = nullptr;
    // Tutorial pointers of each stage.
    GameObject* laptopPointer = nullptr;
    GameObject* deliveryPointer = nullptr;
    GameObject* shelfPointer = nullptr;
    GameObject* binPointer = nullptr;
    GameObject* pricePointer = nullptr;
    GameObject* shopPointer = nullptr;
    GameObject* counterPointer = nullptr;
    GameObject* doorInPointer = nullptr;
    GameObject* doorOutPointer = nullptr;
};

/// Two letters for a product's picture: the initials of a name of several words, else its start.
std::string Initials(const std::string& name) {
    std::string letters;
    bool wordStart = true;
    for (char c : name) {
        if (c == ' ') {
            wordStart = true;
        } else if (wordStart) {
            letters += c;
            wordStart = false;
        }
    }
    if (letters.size() == 1 && name.size() > 1) letters += name[1];
    return letters.substr(0, 2);
}

/// A floor area the customers walk on.
GameObject* MakeWalkable(const char* name, Transform* parent, Vector3 size, Vector3 centre, Color color) {
    GameObject* floor = MakeBlock(name, parent, size, color, centre);
    auto* surface = floor->AddComponent<engine::NavMeshSurface>();
    surface->size = size;
    return floor;
}

/// A wall piece: drawn, solid for the player, cut out of the nav mesh.
GameObject* MakeWall(const std::string& name, Transform* parent, Vector3 size, Vector3 centre, const Material& material) {
    GameObject* wall = MakeSolid(name, parent, Mesh::Box(size), material, centre);
    AddBoxCollider(wall, size);
    wall->AddComponent<engine::NavMeshObstacle>()->size = size;
    return wall;
}

/// Furniture the player bumps into but looks and taps through: on the ignore-ray layer, so the
/// shelves and things inside stay reachable by the interaction ray.
GameObject* MakeBody(Transform* parent, Vector3 size, Vector3 centre) {
    GameObject* body = MakeNode("Body", parent, centre);
    body->layer = IgnoreRaycastLayer;
    AddBoxCollider(body, size);
    return body;
}

engine::WorldText* MakeWorldText(const std::string& name, Transform* parent, Vector3 position, const std::string& text,
                                 float fontSize, Color color, bool facingFront) {
    // A label reads from +Z; the store's fronts face -Z, so those labels turn round.
    GameObject* label = MakeNode(name, parent, position, facingFront ? Vector3{0.0f, 180.0f, 0.0f} : Vector3{});
    auto* world = label->AddComponent<engine::WorldText>();
    world->text = text;
    world->fontSize = fontSize;
    world->color = color;
    return world;
}

/// A pulsing marker above something the tutorial points at; hidden until its stage.
GameObject* MakePointer(const std::string& name, Transform* parent, Vector3 position) {
    Material material = Material::Colored(HintColor);
    material.emission = Color(0.6f, 0.5f, 0.1f, 1.0f);
    material.pulsing = true;
    material.pulseSpeed = 1.5f;
    GameObject* pointer = MakeSolid(name, parent, Mesh::Capsule(0.09f, 0.45f, 10), material, position);
    GameObject* tip = MakeSolid("Tip", pointer->transform(), Mesh::Sphere(0.12f, 10), material, {0.0f, -0.35f, 0.0f});
    pointer->layer = tip->layer = HintLayer;
    pointer->SetActive(false);
    return pointer;
}

/// A generic interactable: shows `instruction`, and the hand button runs `action`.
SimpleInteractableObj* MakeInteractable(GameObject* object, const std::string& instruction, bool hidesControls) {
    auto* interactable = object->AddComponent<SimpleInteractableObj>();
    interactable->instructionString = instruction;
    interactable->canChange = hidesControls;
    return interactable;
}

void BuildLighting(Store& store) {
    store.dayCycle = BuildDayCycle(store.layout);
    store.shopLight = store.dayCycle.shopLight;
}

void BuildBuilding(Store& store) {
    const StoreLayout& l = store.layout;
    GameObject* building = GameObject::Create("Building");
    Transform* root = building->transform();
    const float halfW = l.width * 0.5f;
    const float h = l.wallHeight;

    // The floor and ceiling are drawn in tiles, each lit only by the lamps over it (the walls
    // are reached by two or three lamps each, which they would keep).
    TileFace(MakeWalkable("Floor", root, {l.width, 0.2f, l.depth}, {0.0f, -0.1f, l.depth * 0.5f}, FloorColor),
             {l.width, 0.2f, l.depth}, {0.0f, 1.0f, 0.0f});
    MakeWalkable("Pavement", root, {l.pavementWidth, 0.2f, l.pavementDepth}, {0.0f, -0.1f, -l.pavementDepth * 0.5f},
                 PavementColor);
    BuildStreet(l, root);

    const Material wall = Material::Colored(WallColor);
    MakeWall("Back Wall", root, {l.width + 0.4f, h, 0.2f}, {0.0f, h * 0.5f, l.depth + 0.1f}, wall);
    MakeWall("Left Wall", root, {0.2f, h, l.depth}, {-halfW - 0.1f, h * 0.5f, l.depth * 0.5f}, wall);
    MakeWall("Right Wall", root, {0.2f, h, l.depth}, {halfW + 0.1f, h * 0.5f, l.depth * 0.5f}, wall);
    TileFace(MakeSolid("Ceiling", root, Mesh::Box({l.width + 0.4f, 0.1f, l.depth + 0.2f}),
                       Material::Colored({0.95f, 0.95f, 0.95f, 1.0f}), {0.0f, h + 0.05f, l.depth * 0.5f}),
             {l.width + 0.4f, 0.1f, l.depth + 0.2f}, {0.0f, -1.0f, 0.0f});

    // The glass front, with the doorway in the middle.
    GameObject* front = MakeNode("Glass Front", root);
    const float paneWidth = halfW - l.doorWidth * 0.5f;
    const float paneX = l.doorWidth * 0.5f + paneWidth * 0.5f;
    const Material glass = Material::Transparent(GlassColor);
    MakeWall("Glass Left", front->transform(), {paneWidth, h, 0.08f}, {-paneX, h * 0.5f, 0.0f}, glass);
    MakeWall("Glass Right", front->transform(), {paneWidth, h, 0.08f}, {paneX, h * 0.5f, 0.0f}, glass);
    const Material metal = Material::Colored(MetalColor);
    for (float x : {-halfW, -paneX, paneX, halfW})
        MakeSolid("Mullion", front->transform(), Mesh::Box({0.08f, h, 0.12f}), metal, {x, h * 0.5f, 0.0f});

    // The door: a frame round the opening and two glass leaves slid open behind the panes.
    GameObject* door = MakeNode("Door", front->transform());
    const float doorHeight = h - 0.6f;
    for (float side : {-1.0f, 1.0f}) {
        MakeSolid(side < 0 ? "Frame Left" : "Frame Right", door->transform(), Mesh::Box({0.12f, doorHeight, 0.16f}), metal,
                  {side * l.doorWidth * 0.5f, doorHeight * 0.5f, 0.0f});
        MakeSolid(side < 0 ? "Leaf Left" : "Leaf Right", door->transform(),
                  Mesh::Box({l.doorWidth * 0.5f, doorHeight - 0.05f, 0.04f}), glass,
                  {side * l.doorWidth * 0.75f, doorHeight * 0.5f, 0.12f});
    }
    MakeWall("Lintel", door->transform(), {l.doorWidth + 0.24f, 0.6f, 0.16f}, {0.0f, h - 0.3f, 0.0f}, metal);
    MakeSolid("Mat", door->transform(), Mesh::Box({l.doorWidth, 0.01f, 1.2f}), Material::Colored({0.25f, 0.2f, 0.18f, 1.0f}),
              {0.0f, 0.005f, 0.3f});

    // The shop-name board over the front, read from the street.
    GameObject* board = MakeSolid("Shop Name Board", root, Mesh::Box({5.0f, 0.8f, 0.12f}),
                                  Material::Colored({0.15f, 0.3f, 0.55f, 1.0f}), {0.0f, h + 0.55f, -0.12f});
    store.shopName = MakeWorldText("Shop Name", board->transform(), {0.0f, 0.0f, -0.07f}, "CLOTH SHOP", 0.45f,
                                   {1.0f, 1.0f, 1.0f, 1.0f}, true);

    // The open and closed signs hang inside the glass by the door; each is the switch to the other state.
    auto sign = [&](const char* name, const char* text, Color color, const char* instruction) {
        GameObject* s = MakeSolid(name, front->transform(), Mesh::Box({0.9f, 0.4f, 0.04f}), Material::Colored(color),
                                  {-l.doorWidth * 0.5f - 0.8f, 1.6f, 0.14f});
        s->GetComponent<engine::MeshRenderer>()->material.emission = color * 0.4f;
        AddBoxCollider(s, {0.9f, 0.4f, 0.1f});
        MakeWorldText("Inside", s->transform(), {0.0f, 0.0f, 0.03f}, text, 0.2f, {1, 1, 1, 1}, false);
        MakeWorldText("Outside", s->transform(), {0.0f, 0.0f, -0.03f}, text, 0.2f, {1, 1, 1, 1}, true);
        MakeInteractable(s, instruction, false);
        return s;
    };
    store.closeSign = sign("Closed Sign", "CLOSED", {0.8f, 0.15f, 0.12f, 1.0f}, "Open your shop.");
    store.openSign = sign("Open Sign", "OPEN", {0.15f, 0.7f, 0.25f, 1.0f}, "Close your shop.");
    store.openSign->SetActive(false);
    store.shopPointer = MakePointer("Shop Pointer", front->transform(), {-l.doorWidth * 0.5f - 0.8f, 2.3f, 0.14f});
    // Markers either side of the doorway, for the stages that lead in or out of the store.
    store.doorInPointer = MakePointer("Door In Pointer", door->transform(), {0.0f, 1.4f, 1.0f});
    store.doorOutPointer = MakePointer("Door Out Pointer", door->transform(), {0.0f, 1.4f, -1.4f});

}

void BuildCatalogue(Store& store) {
    GameObject* catalogueObject = GameObject::Create("AllProducts");
    auto* allProducts = catalogueObject->AddComponent<AllProducts>();
    store.allProducts = allProducts;
    // Templates never run: they wait under an inactive holder; they are active themselves, so
    // copies come out active.
    GameObject* holder = MakeNode("Product Templates", catalogueObject->transform());
    holder->SetActive(false);
    for (const CatalogueEntry& entry : store.catalogue.products) {
        ProductAmounts product = entry.product;
        product.mySprite = store.assets->MakeSprite(product.name, entry.color, Initials(product.name));
        allProducts->allProducts.push_back(product);
        // A shelf unit is ordered, never stood on a shelf: it has no item template.
        if (product.myProductType == ProductType::Shelf) continue;

        std::string name = product.name;
        std::erase(name, ' ');
        const Vector3 extent = ShapeExtent(entry.shape, entry.size);
        // Standing on its slot: the template's own offset is kept by every copy on a shelf.
        GameObject* item = MakeSolid(name, holder->transform(), ShapeMesh(entry.shape, entry.size),
                                     Material::Colored(entry.color), {0.0f, extent.y * 0.5f, 0.0f});
        item->GetComponent<engine::MeshRenderer>()->farMesh = FarShapeMesh(entry.shape, entry.size);
        AddBoxCollider(item, extent);
        auto* trail = item->AddComponent<engine::TrailRenderer>();
        trail->color = Color(entry.color.r, entry.color.g, entry.color.b, 0.5f);
        trail->width = std::min(extent.x, 0.08f);
        auto* component = item->AddComponent<Product>();
        component->product = product;
        component->myCurrentPrice = product.myItemPrice;
        allProducts->allProductObjects.push_back(component);
    }
    if (store.catalogue.products.empty()) engine::Log::Error("Store: the catalogue is empty; nothing can be sold");
}

/// One shelf unit: a frame, `racks` shelves of slot children each with its price tag and
/// highlight, the stand point of its shoppers and the body the player bumps into.
ShelfParentHandler* BuildShelfUnit(const std::string& name, Transform* parent, Vector3 position, float yaw,
                                   const StoreLayout& l, bool movable, bool fromTheStart) {
    GameObject* unit = MakeNode(name, parent, position, {0.0f, yaw, 0.0f});
    Transform* root = unit->transform();
    const float w = l.unitWidth;
    const float d = l.unitDepth;
    const float h = l.unitHeight;
    auto* obstacle = unit->AddComponent<engine::NavMeshObstacle>();
    obstacle->center = {0.0f, h * 0.5f, 0.0f};
    obstacle->size = {w, h, d};
    MakeBody(root, {w, h, d}, {0.0f, h * 0.5f, 0.0f});

    GameObject* frame = MakeNode("Frame", root);
    const Material metal = Material::Colored(MetalColor);
    const Material board = Material::Colored(ShelfColor);
    // The back board takes the tint while the unit is held, so it starts white, not shelf grey.
    GameObject* back = MakeSolid("Back", frame->transform(), Mesh::Box({w, h, 0.04f}), Material::Colored({1, 1, 1, 1}),
                                 {0.0f, h * 0.5f, d * 0.5f - 0.02f});
    back->AddComponent<engine::Outline>()->SetEnabled(false);
    if (movable) {
        unit->tag = "Movable";
        auto* placement = unit->AddComponent<SaveLoadTransform>();
        placement->MeshRenderer = back->GetComponent<engine::MeshRenderer>();
        placement->canCheck = fromTheStart;
    }
    for (float side : {-1.0f, 1.0f})
        MakeSolid("Side", frame->transform(), Mesh::Box({0.04f, h, d}), metal, {side * (w * 0.5f - 0.02f), h * 0.5f, 0.0f});
    MakeSolid("Top", frame->transform(), Mesh::Box({w, 0.04f, d}), metal, {0.0f, h - 0.02f, 0.0f});

    auto* handler = unit->AddComponent<ShelfParentHandler>();
    handler->point = MakeNode("Point", root, {0.0f, 0.0f, -(d * 0.5f + l.standDistance)})->transform();

    GameObject* racks = MakeNode("Racks", root);
    GameObject* tags = MakeNode("Tags", root);
    const float spacing = (h - 0.2f) / static_cast<float>(l.racks);
    const float innerW = w - 0.12f;
    const float innerD = d - 0.06f;
    const int slots = l.slotColumns * l.slotRows;
    for (int k = 0; k < l.racks; ++k) {
        const float y = 0.12f + spacing * static_cast<float>(k);
        MakeSolid("Board" + std::to_string(k + 1), frame->transform(), Mesh::Box({w - 0.08f, 0.03f, d}), board,
                  {0.0f, y, 0.0f});
        // The rack: its children are exactly its slots, child i holding item i.
        GameObject* rack = MakeNode("Rack" + std::to_string(k + 1), racks->transform(), {0.0f, y + 0.015f, 0.0f});
        const float clear = spacing - 0.06f;
        engine::BoxCollider* collider = AddBoxCollider(rack, {innerW, clear, innerD}, {0.0f, clear * 0.5f, 0.0f});
        for (int i = 0; i < slots; ++i) {
            // Back row first, so customers (who take from the highest slot down) empty the front row first.
            const int column = i % l.slotColumns;
            const int row = i / l.slotColumns;
            const float x = -innerW * 0.5f + innerW * (static_cast<float>(column) + 0.5f) / static_cast<float>(l.slotColumns);
            const float z = innerD * 0.5f - innerD * (static_cast<float>(row) + 0.5f) / static_cast<float>(l.slotRows);
            MakeNode("Slot" + std::to_string(i + 1), rack->transform(), {x, 0.0f, z});
        }

        GameObject* tag = MakeSolid("PriceTag" + std::to_string(k + 1), tags->transform(), Mesh::Box({0.5f, 0.1f, 0.02f}),
                                    Material::Colored({1.0f, 0.95f, 0.55f, 1.0f}), {0.0f, y - 0.035f, -d * 0.5f - 0.015f});
        AddBoxCollider(tag, {0.5f, 0.1f, 0.04f});
        tag->AddComponent<engine::Outline>()->SetEnabled(false);
        engine::WorldText* productName =
            MakeWorldText("Name", tag->transform(), {-0.1f, 0.0f, -0.012f}, "", 0.04f, {0.1f, 0.1f, 0.1f, 1.0f}, true);
        productName->maxWidth = 0.28f;
        engine::WorldText* productPrice = MakeWorldText("Price", tag->transform(), {0.16f, 0.0f, -0.012f}, "", 0.055f,
                                                        {0.05f, 0.35f, 0.1f, 1.0f}, true);
        tag->SetActive(false);

        GameObject* highlight =
            MakeSolid("Highlight" + std::to_string(k + 1), tags->transform(), Mesh::Box({innerW, clear, innerD}),
                      Material::Transparent({0.3f, 1.0f, 0.4f, 0.3f}), {0.0f, y + 0.015f + clear * 0.5f, 0.0f});
        auto* pulse = highlight->AddComponent<MaterialTransparencyOscillation>();
        pulse->oscillationSpeed = 1.5f;
        pulse->minAlpha = 0.15f;
        pulse->maxAlpha = 0.45f;
        highlight->SetActive(false);

        auto* shelf = rack->AddComponent<ShelfHandler>();
        shelf->shelf.shelfC = collider;
        shelf->productName = productName;
        shelf->productPrice = productPrice;
        shelf->priceTag = tag;
        shelf->highlight = highlight;
        tag->AddComponent<ShelfItemPriceTagSetter>()->shelfHandler = shelf;
        handler->shelfHandlers.push_back(shelf);
    }
    return handler;
}

void BuildShelves(Store& store) {
    const StoreLayout& l = store.layout;
    GameObject* shelves = GameObject::Create("Shelves");
    GameObject* locks = GameObject::Create("Locked Slots");
    const BuyShelfPanel buyPanel = BuildBuyShelfPanel(store.hud.canvas->transform(), store.hud.notEnoughCash);
    store.hud.buyShelfPanel = buyPanel.panel;
    store.hud.buyShelfClose = buyPanel.close;
    int lockNumber = 0;
    for (const ShelfUnitPlacement& placement : l.shelfUnits) {
        // A locked unit stays put behind its slot, which takes the aim until the unit is bought.
        store.units.push_back(BuildShelfUnit(placement.name, shelves->transform(), placement.position, placement.yaw, l,
                                             !placement.locked, true));
        if (placement.locked)
            BuildLockedSlot(store.units.back(), placement, l, "LockedSlot" + std::to_string(++lockNumber),
                            locks->transform(), buyPanel);
    }
    if (!store.units.empty()) {
        // The unit straight down the aisle from the door: the first a player walking in faces.
        Transform* first = store.units.front()->transform();
        for (ShelfParentHandler* unit : store.units)
            if (std::fabs(unit->transform()->position().x) < std::fabs(first->position().x)) first = unit->transform();
        store.shelfPointer = MakePointer("Shelf Pointer", first, {0.0f, l.unitHeight + 0.5f, -0.2f});
        store.pricePointer = MakePointer("Price Pointer", first, {0.0f, 0.9f, -l.unitDepth * 0.5f - 0.3f});
    }

    // The unit a bought shelf box turns into; copies are rebuilt at start by the game manager.
    GameObject* templates = GameObject::Create("Templates");
    templates->SetActive(false);
    store.shelfTemplate =
        BuildShelfUnit("Shelf", templates->transform(), {2.0f, 0.0f, 8.6f}, 0.0f, l, true, false)->gameObject();
}

void BuildCheckout(Store& store) {
    const StoreLayout& l = store.layout;
    const Vector3 at = l.counterPosition;
    const Vector3 size = l.counterSize;
    const float top = size.y;
    GameObject* object = MakeNode("Checkout Counter", nullptr, at);
    Transform* root = object->transform();
    auto* obstacle = object->AddComponent<engine::NavMeshObstacle>();
    obstacle->center = {0.0f, top * 0.5f, 0.0f};
    obstacle->size = size;
    MakeBlock("Counter Body", root, size, WoodColor, {0.0f, top * 0.5f, 0.0f});
    MakeSolid("Counter Top", root, Mesh::Box({size.x + 0.06f, 0.04f, size.z + 0.06f}),
              Material::Colored({0.25f, 0.25f, 0.28f, 1.0f}), {0.0f, top + 0.02f, 0.0f});
    auto* counter = object->AddComponent<CheckoutHandler>();
    store.counter = counter;
    counter->autoServe = l.autoServe;

    // The queue: slot 3 is at the counter, 2, 1 and 0 behind it.
    GameObject* queue = MakeNode("Queue", root);
    for (std::size_t i = 0; i < l.queueSlots.size(); ++i) {
        CustomerPosition slot;
        slot.point = MakeNode("Slot" + std::to_string(i + 1), queue->transform(), l.queueSlots[i] - at)->transform();
        counter->customerPositions.push_back(slot);
    }
    store.customerLook = MakeNode("Customer Look", root, {0.0f, 1.2f, 0.0f})->transform();

    // Where a served customer's items are laid out, in two rows on the counter.
    GameObject* spots = MakeNode("Spots", root);
    const int columns = (l.counterSpots + 1) / 2;
    for (int i = 0; i < l.counterSpots; ++i) {
        const float x = -0.75f + 0.36f * static_cast<float>(i % columns);
        const float z = i < columns ? 0.16f : -0.16f;
        counter->parentObjT.push_back(
            MakeNode("Spot" + std::to_string(i + 1), spots->transform(), {x, top + 0.12f, z})->transform());
    }
    GameObject* bag = MakeSolid("Bag", root, Mesh::Box({0.34f, 0.36f, 0.24f}), Material::Colored({0.8f, 0.65f, 0.42f, 1.0f}),
                                {-size.x * 0.5f + 0.25f, top + 0.18f, 0.0f});
    counter->bagT = bag->transform();

    GameObject* display = MakeSolid("Display", root, Mesh::Box({0.5f, 0.22f, 0.05f}), Material::Colored({0.1f, 0.1f, 0.12f, 1.0f}),
                                    {0.95f, top + 0.28f, 0.3f}, {-15.0f, 0.0f, 0.0f});
    counter->total3DTxt = MakeWorldText("Total Text", display->transform(), {0.0f, 0.0f, -0.03f}, "$00.00", 0.12f,
                                        {0.4f, 1.0f, 0.5f, 1.0f}, true);
    counter->arrow = MakePointer("Arrow", root, {0.0f, top + 0.75f, 0.0f});
    // Over the cash register, where serving starts.
    store.counterPointer = MakePointer("Counter Pointer", root, {size.x * 0.5f - 0.3f, top + 1.0f, -0.12f});

    GameObject* effect = MakeNode("Sale Effect", root, {0.0f, top + 0.3f, 0.0f});
    counter->parti = effect->AddComponent<engine::ParticleEffect>();

    // The cash register: the player's way into checkout mode.
    GameObject* registerObject =
        MakeSolid("Cash Register", root, Mesh::RoundedBox({0.42f, 0.26f, 0.36f}, 0.03f), Material::Colored({0.2f, 0.22f, 0.25f, 1.0f}),
                  {size.x * 0.5f - 0.3f, top + 0.13f, -0.12f});
    AddBoxCollider(registerObject, {0.42f, 0.26f, 0.36f});
    MakeInteractable(registerObject, "Start checking out your customers.", true);

    // The checkout view: over the player's side of the counter, looking at the items and the customer.
    GameObject* cam = MakeNode("Checkout Camera", root, {-0.2f, top + 1.25f, -1.7f});
    cam->tag = "MainCamera";
    cam->transform()->LookAt(at + Vector3{-0.2f, top, 0.55f});
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->depth = 2.0f;
    camera->cullingMask = AllButHeldBox & ~(1u << HintLayer);
    camera->fieldOfView = 55.0f;
    counter->cam = cam;
    counter->checkoutCamera = camera;
    store.checkoutCamera = camera;
    cam->SetActive(false);

    // The till's notes and coins, flying onto the counter as the change is given back.
    GameObject* poolObject = MakeNode("Currency Pool", root);
    auto* pool = poolObject->AddComponent<CurrencyPoolingSystem>();
    GameObject* currencyTemplates = MakeNode("Currency Templates", poolObject->transform());
    currencyTemplates->SetActive(false);
    for (float value : l.denominations) {
        const bool coin = value < 1.0f;
        const std::string tag = DenominationLabel(value);
        GameObject* money =
            coin ? MakeSolid(tag, currencyTemplates->transform(), Mesh::Cylinder(0.016f, 0.004f, 12),
                             Material::Colored({0.85f, 0.7f, 0.3f, 1.0f}))
                 : MakeSolid(tag, currencyTemplates->transform(), Mesh::Box({0.15f, 0.004f, 0.07f}),
                             Material::Colored({0.45f, 0.7f, 0.45f, 1.0f}));
        money->AddComponent<CurruncyMover>()->Coin = coin;
        pool->pools.push_back(Pool{tag, money, l.currencyPoolSize});
        pool->tags.push_back(tag);
    }
    for (int i = 0; i < 4; ++i) {
        pool->NoteMovingPosList.push_back(
            MakeNode("Note Spot" + std::to_string(i + 1), poolObject->transform(),
                     {0.25f + 0.18f * static_cast<float>(i), top + 0.01f, -0.28f})
                ->transform());
        pool->CoinMovingPosList.push_back(
            MakeNode("Coin Spot" + std::to_string(i + 1), poolObject->transform(),
                     {0.3f + 0.1f * static_cast<float>(i), top + 0.01f, -0.1f})
                ->transform());
    }
    pool->SpawnPosition = MakeNode("Spawn Position", poolObject->transform(), {size.x * 0.5f - 0.3f, top + 0.3f, -0.12f})->transform();
    pool->currencymoveBackPos =
        MakeNode("Till Drawer", poolObject->transform(), {size.x * 0.5f - 0.3f, top + 0.05f, -0.3f})->transform();
}

void BuildFurniture(Store& store) {
    const StoreLayout& l = store.layout;
    // The laptop desk against the left wall, the laptop facing into the store: its display is on
    // the base's -Z side, so the desk turns -90 degrees to put that side towards +X.
    GameObject* desk = MakeNode("Laptop Desk", nullptr, l.laptopPosition, {0.0f, -90.0f, 0.0f});
    auto* obstacle = desk->AddComponent<engine::NavMeshObstacle>();
    obstacle->center = {0.0f, 0.4f, 0.0f};
    obstacle->size = {1.4f, 0.8f, 0.7f};
    MakeBody(desk->transform(), {1.4f, 0.8f, 0.7f}, {0.0f, 0.4f, 0.0f});
    MakeSolid("Desk Top", desk->transform(), Mesh::Box({1.4f, 0.05f, 0.7f}), Material::Colored(WoodColor), {0.0f, 0.76f, 0.0f});
    for (float x : {-0.64f, 0.64f})
        for (float z : {-0.29f, 0.29f})
            MakeSolid("Leg", desk->transform(), Mesh::Box({0.05f, 0.74f, 0.05f}), Material::Colored(MetalColor), {x, 0.37f, z});
    GameObject* laptop = MakeNode("Laptop", desk->transform(), {0.0f, 0.8f, 0.0f});
    MakeSolid("Base", laptop->transform(), Mesh::Box({0.38f, 0.02f, 0.26f}), Material::Colored({0.3f, 0.3f, 0.33f, 1.0f}));
    GameObject* screen = MakeSolid("Screen", laptop->transform(), Mesh::Box({0.38f, 0.25f, 0.015f}),
                                   Material::Colored({0.15f, 0.15f, 0.18f, 1.0f}), {0.0f, 0.13f, 0.13f}, {-15.0f, 0.0f, 0.0f});
    Material glow = Material::Colored({0.3f, 0.55f, 0.9f, 1.0f});
    glow.emission = Color(0.2f, 0.35f, 0.6f, 1.0f);
    MakeSolid("Display", screen->transform(), Mesh::Box({0.34f, 0.21f, 0.005f}), glow, {0.0f, 0.0f, -0.01f});
    AddBoxCollider(laptop, {0.5f, 0.4f, 0.45f}, {0.0f, 0.15f, 0.0f});
    auto* order = MakeInteractable(laptop, "Order your products form here.", true);
    order->interactEvent.AddPersistentListener(store.hud.laptopPanel,
                                               [](engine::Object* panel) { static_cast<GameObject*>(panel)->SetActive(true); });
    store.laptopPointer = MakePointer("Laptop Pointer", desk->transform(), {0.0f, 1.6f, 0.0f});

    // The bin on the pavement.
    GameObject* bin = MakeSolid("Bin", nullptr, Mesh::Cylinder(0.35f, 0.9f, 20), Material::Colored({0.2f, 0.4f, 0.25f, 1.0f}),
                                l.binPosition + Vector3{0.0f, 0.45f, 0.0f});
    AddBoxCollider(bin, {0.7f, 0.9f, 0.7f});
    bin->AddComponent<engine::NavMeshObstacle>()->size = {0.7f, 0.9f, 0.7f};
    MakeSolid("Lid Rim", bin->transform(), Mesh::Cylinder(0.37f, 0.04f, 20), Material::Colored({0.12f, 0.25f, 0.15f, 1.0f}),
              {0.0f, 0.46f, 0.0f});
    store.binMouth = MakeNode("Bin Mouth", bin->transform(), {0.0f, 0.3f, 0.0f})->transform();
    auto* throwAway = MakeInteractable(bin, "Throw the box into this trash can.", false);
    GameManager* manager = store.gameManager;
    Transform* mouth = store.binMouth;
    throwAway->interactEvent.AddPersistentListener(manager, [mouth](engine::Object* target) {
        static_cast<GameManager*>(target)->DisposeCurrentBox(mouth);
    });
    store.binPointer = MakePointer("Bin Pointer", bin->transform(), {0.0f, 1.2f, 0.0f});
}

void BuildPlayer(Store& store) {
    const StoreLayout& l = store.layout;
    GameObject* player = MakeNode("Player", nullptr, l.playerPosition, {0.0f, l.playerYaw, 0.0f});
    player->tag = "Player";
    // The rays of the view and the checkout taps pass through the player's own body.
    player->layer = IgnoreRaycastLayer;
    auto* body = player->AddComponent<engine::CharacterController>();
    body->radius = 0.35f;
    body->height = 1.8f;
    body->center = {0.0f, 0.9f, 0.0f};

    GameObject* eye = MakeNode("Main Camera", player->transform(), {0.0f, l.playerEyeHeight, 0.0f});
    eye->tag = "MainCamera";
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->cullingMask = AllButHeldBox;
    store.playerCamera = camera;
    auto* ray = eye->AddComponent<RaycastHandler>();
    ray->playerCamera = camera;
    ray->interactDistance = l.interactDistance;
    store.ray = ray;

    // The carried box is drawn on its own layer by a camera that never sees the world.
    GameObject* boxCam = MakeNode("Box Camera", eye->transform());
    auto* boxCamera = boxCam->AddComponent<engine::Camera>();
    boxCamera->cullingMask = 1u << HeldBoxLayer;
    boxCamera->clearFlags = engine::Camera::ClearFlags::Depth;
    boxCamera->depth = 1.0f;
    boxCamera->nearClipPlane = 0.05f;
    GameObject* holdPoint = MakeNode("BoxPos", eye->transform(), l.holdPoint);

    auto* fpc = player->AddComponent<engine::FirstPersonController>();
    fpc->moveSpeed = l.playerMoveSpeed;
    fpc->playerCamera = camera;
    fpc->joystick = store.hud.joystick;
    fpc->lookArea = store.hud.lookArea;
    fpc->moveHint = store.hud.moveHint;
    fpc->turnHint = store.hud.turnHint;
    store.fpc = fpc;

    // Out of the world by any gap: back inside the door, facing the shop.
    GameObject* door = MakeNode("Door Return Point", nullptr, {0.0f, 0.05f, 1.2f});
    player->AddComponent<FallGuard>()->returnPoint = door->transform();

    auto* handler = player->AddComponent<PlayerHandler>();
    handler->boxCam = boxCam;
    handler->boxPosT = holdPoint->transform();
    handler->fpc = fpc;
    store.playerHandler = handler;
}

void BuildDelivery(Store& store) {
    const DeliveryDisplay display = BuildDeliveryDisplay(store.hud.canvas->transform());
    engine::Button* bank = store.hud.bank.open; // short of light: the popup of the ways to get more
    const DeliveryPoint point =
        BuildDeliveryPoint(store.layout, store.catalogue, *store.allProducts, store.shelfTemplate, display, bank);
    store.deliveryPointer = MakePointer("Delivery Pointer", point.point->transform(), {0.0f, 1.4f, 0.0f});
    store.deliveries = point.deliveries;
}

void BuildCustomers(Store& store) {
    GameObject* holder = GameObject::Create("Customers");
    CustomerWiring wiring;
    wiring.counter = store.counter;
    wiring.checkoutCamera = store.checkoutCamera;
    wiring.look = store.customerLook;
    for (int i = 0; i < store.layout.customers; ++i)
        store.customers.push_back(BuildCustomer(i, holder->transform(), store.layout, wiring));
}

/// The payment panels, their buttons and the till's notes and coins.
void WirePayments(Store& store) {
    StoreHud& hud = store.hud;
    CheckoutHandler* counter = store.counter;
    auto* pool = counter->gameObject()->GetComponentInChildren<CurrencyPoolingSystem>();

    auto* cash = hud.cashPanel->AddComponent<CashPaymentCheckout>();
    cash->recievedTxt = hud.cashRecieved;
    cash->totalTxt = hud.cashTotal;
    cash->changeTxt = hud.cashChange;
    cash->givingTxt = hud.cashGiving;
    cash->ok = hud.cashOk;
    cash->checkoutHandler = counter;
    counter->cashPaymentCheckout = cash;
    for (std::size_t i = 0; i < hud.denominations.size(); ++i) {
        engine::Button* button = hud.denominations[i];
        auto* denomination = button->gameObject()->AddComponent<DAndC>();
        denomination->paymentCheckout = cash;
        denomination->myValue = store.layout.denominations[i];
        button->onClick.AddPersistentListener(denomination, &DAndC::AddToChange);
        const int index = static_cast<int>(i);
        button->onClick.AddPersistentListener(pool, [index](engine::Object* target) {
            static_cast<CurrencyPoolingSystem*>(target)->GenerateSelectCurrency(index);
        });
    }
    hud.cashReset->onClick.AddPersistentListener(cash, &CashPaymentCheckout::ResetAll);
    hud.cashReset->onClick.AddPersistentListener(pool, &CurrencyPoolingSystem::ResetAllCurrency);
    hud.cashOk->onClick.AddPersistentListener(cash, &CashPaymentCheckout::CompletePayment);
    hud.cashOk->onClick.AddPersistentListener(pool, &CurrencyPoolingSystem::CurrencyBackMoveAfterBilling);
    // Closed unsettled: the change goes back to the till, and the customer holds the payment out
    // again, so a tap on it opens the panel afresh.
    auto putBack = [](engine::Object* target) { static_cast<CheckoutHandler*>(target)->PutBackPayment(); };
    auto hide = [](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(false); };
    hud.cashPutBack->onClick.AddPersistentListener(cash, &CashPaymentCheckout::ResetAll);
    hud.cashPutBack->onClick.AddPersistentListener(pool, &CurrencyPoolingSystem::ResetAllCurrency);
    hud.cashPutBack->onClick.AddPersistentListener(hud.cashPanel, hide);
    hud.cashPutBack->onClick.AddPersistentListener(counter, putBack);

    auto* card = hud.cardPanel->AddComponent<CardPaymentCheckout>();
    card->totalTxt = hud.cardTotal;
    card->givingTxt = hud.cardGiving;
    card->ok = hud.cardOk;
    card->checkoutHandler = counter;
    counter->cardPaymentCheckout = card;
    for (const auto& [typed, button] : hud.keys) {
        auto* key = button->gameObject()->AddComponent<NumPad>();
        key->myString = typed;
        key->paymentCheckout = card;
    }
    hud.cardDelete->onClick.AddPersistentListener(card, &CardPaymentCheckout::RemoveLast);
    hud.cardReset->onClick.AddPersistentListener(card, &CardPaymentCheckout::ResetAll);
    hud.cardOk->onClick.AddPersistentListener(card, &CardPaymentCheckout::CompletePayment);
    hud.cardPutBack->onClick.AddPersistentListener(card, &CardPaymentCheckout::ResetAll);
    hud.cardPutBack->onClick.AddPersistentListener(hud.cardPanel, hide);
    hud.cardPutBack->onClick.AddPersistentListener(counter, putBack);
}

/// Panels that the scene opens and closes by itself, and the HUD's manager buttons.
void WireHud(Store& store) {
    StoreHud& hud = store.hud;
    auto show = [](GameObject*, bool active) {
        return [active](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(active); };
    };
    engine::CanvasGroup* controls = hud.controls;
    auto showControls = [](engine::Object* target) { static_cast<engine::CanvasGroup*>(target)->alpha = 1.0f; };

    GameObject* hudObject = GameObject::Create("UIHandler");
    auto* ui = hudObject->AddComponent<UIHandler>();
    store.ui = ui;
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
    ui->on = store.assets->MakeSprite("On", {0.45f, 0.85f, 0.45f, 1.0f}, "ON");
    ui->off = store.assets->MakeSprite("Off", {0.85f, 0.35f, 0.35f, 1.0f}, "OFF");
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
    hud.laptopClose->onClick.AddPersistentListener(store.ray, [](engine::Object* target) {
        static_cast<RaycastHandler*>(target)->interactableObject = nullptr;
    });
    GameManager* manager = store.gameManager;
    hud.shopNameOk->onClick.AddPersistentListener(manager, &GameManager::ConfirmShopName);
    hud.dropBox->onClick.AddPersistentListener(manager, &GameManager::DropCurrentBox);
    Transform* mouth = store.binMouth;
    hud.disposeBox->onClick.AddPersistentListener(manager, [mouth](engine::Object* target) {
        static_cast<GameManager*>(target)->DisposeCurrentBox(mouth);
    });
    // The next-day button carries only the day cycle's own action, added when the day ends: it
    // opens the shop and reloads the store itself, so an action wired here would load twice.

    // The signs open and close the shop.
    store.closeSign->GetComponent<SimpleInteractableObj>()->interactEvent.AddPersistentListener(
        manager, [](engine::Object* target) { static_cast<GameManager*>(target)->OpenCloseShop(true); });
    store.openSign->GetComponent<SimpleInteractableObj>()->interactEvent.AddPersistentListener(
        manager, [](engine::Object* target) { static_cast<GameManager*>(target)->OpenCloseShop(false); });

    // Checkout mode: the register enters it, the leave button ends it. While it lasts the view is
    // the checkout camera's, so taps go through it.
    auto* register_ = store.counter->gameObject()->transform()->Find("Cash Register")->gameObject()->GetComponent<SimpleInteractableObj>();
    engine::Camera* playerCamera = store.playerCamera;
    register_->interactEvent.AddPersistentListener(manager, [](engine::Object* target) {
        static_cast<GameManager*>(target)->CanStartChecking(true);
    });
    register_->interactEvent.AddPersistentListener(playerCamera, [](engine::Object* target) {
        static_cast<engine::Camera*>(target)->SetEnabled(false);
    });
    hud.leaveCheckout->onClick.AddPersistentListener(manager, [](engine::Object* target) {
        static_cast<GameManager*>(target)->CanStartChecking(false);
    });
    hud.leaveCheckout->onClick.AddPersistentListener(playerCamera, [](engine::Object* target) {
        static_cast<engine::Camera*>(target)->SetEnabled(true);
    });
    hud.leaveCheckout->onClick.AddPersistentListener(controls, showControls);
}

/// The furniture mover: its buttons, the placement area (the store floor, keeping the doorway
/// clear) and what blocks setting a unit down (walls, furniture, the player).
void BuildObjectMover(Store& store) {
    const StoreLayout& l = store.layout;
    StoreHud& hud = store.hud;
    auto* mover = GameObject::Create("ObjectMover")->AddComponent<ObjectMover>();
    mover->pickUpButton = hud.pickUp->gameObject();
    mover->dropButton = hud.dropObject;
    mover->rotateLeftButton = hud.rotateLeft;
    mover->rotateRightButton = hud.rotateRight;
    mover->midC = hud.aimMark; // nothing to aim at while a unit is carried
    hud.pickUp->onClick.AddPersistentListener(mover, [](engine::Object* target) {
        static_cast<ObjectMover*>(target)->PickUpObject();
    });
    mover->radius = {l.unitWidth * 0.5f - 0.02f, l.unitHeight * 0.5f - 0.05f, l.unitDepth * 0.5f - 0.02f};
    mover->canCheckForCollisions = true;
    mover->excludedLayers = (1u << 0) | (1u << IgnoreRaycastLayer);

    constexpr float DoorwayClearMetres = 1.5f;
    GameObject* area = MakeNode("Placement Area", nullptr,
                                {0.0f, 0.0f, (l.depth + DoorwayClearMetres) * 0.5f});
    auto* bounds = area->AddComponent<engine::BoxCollider>();
    bounds->size = {l.width, 2.0f, l.depth - DoorwayClearMetres};
    bounds->SetEnabled(false); // only its bounds are read; it takes no part in physics
    mover->boundary = bounds;
}

void BuildManagers(Store& store) {
    StoreHud& hud = store.hud;
    GameManager* manager = store.gameManager;
    manager->checkoutHandler = store.counter;
    for (ShelfParentHandler* unit : store.units) manager->shelfParentHandlers.push_back(unit);
    manager->openSign = store.openSign;
    manager->closeSign = store.closeSign;
    manager->leaveCheckoutBtn = hud.leaveCheckout->gameObject();
    for (Customer* c : store.customers) manager->customer.push_back(c);
    manager->ShelfTemplate = store.shelfTemplate;
    manager->maxAditionalShelfCount = AddedShelfUnitRoom(store.layout);
    manager->enterName = hud.shopNameInput;
    manager->shopName = store.shopName;
    manager->enterShopName.push_back(hud.shopNamePanel);
    manager->shopNameRefused = hud.shopNameRefused;
    manager->shopLight = store.shopLight;
    manager->nextdayPanel = hud.nextDayPanel;
    manager->nextDayBtn = hud.nextDay->gameObject();

    auto* xp = GameObject::Create("XPManager")->AddComponent<XPManager>();
    xp->progressBar = hud.xpBar;
    xp->progressText = hud.levelText;
    xp->xpTxt = hud.xpText;
    xp->XPThresholds = store.catalogue.XPThresholds;
    xp->StoreLevels = store.catalogue.StoreLevels;

    auto* banner = GameObject::Create("InstructionHandler")->AddComponent<InstructionHandler>();
    banner->cG = hud.instruction;
    banner->txt = hud.instructionText;

    auto* tutorial = GameObject::Create("TutorialManager")->AddComponent<TutorialManager>();
    tutorial->moveTut = hud.moveHint;
    tutorial->rotateTut = hud.turnHint;
    tutorial->tutObj = hud.tutorialBox;
    tutorial->controller = store.fpc;
    tutorial->tutTxt = hud.tutorialText;
    // A stage's pointers in the order the player meets them: the way through the door, then the goal.
    auto pointers = [](std::initializer_list<GameObject*> way) {
        std::vector<engine::Ref<GameObject>> list;
        for (GameObject* pointer : way)
            if (pointer) list.emplace_back(pointer);
        return list;
    };
    GameObject* in = store.doorInPointer;
    GameObject* out = store.doorOutPointer;
    tutorial->ComputerTut = pointers({store.laptopPointer});
    tutorial->DeliveryTut = pointers({in, out, store.deliveryPointer});
    tutorial->ShelfTut = pointers({out, in, store.shelfPointer});
    tutorial->DustbinTut = pointers({in, out, store.binPointer});
    tutorial->ShelfPriceTut = pointers({out, in, store.pricePointer});
    tutorial->ShopOCTut = pointers({store.shopPointer});
    tutorial->CheckoutCounterTut = pointers({store.counterPointer});

    BuildObjectMover(store);

    WireLaptopScreen(store.laptop, store.deliveries, hud.notEnoughCash, tutorial);
    WireTutorial(*tutorial, hud, store.counterPointer);
    WireDayCycle(store.dayCycle, store.ui);

    // The sound manager lives for the whole run; a store loaded straight away brings its own.
    if (!engine::Engine::Current()->FindObjectOfType<SoundManager>(true)) {
        GameObject* soundObject = GameObject::Create("SoundManager");
        auto* sound = soundObject->AddComponent<SoundManager>();
        sound->UseGeneratedSounds();
        sound->BG = MakeNode("Music", soundObject->transform())->AddComponent<engine::AudioSource>();
    }
}

} // namespace

void BuildStoreScene(engine::Scene&) {
    Store store;
    store.layout = LoadStoreLayout();
    store.catalogue = LoadCatalogue();
    store.assets = GameObject::Create("Store Assets")->AddComponent<StoreAssets>();

    BuildLighting(store);
    BuildBuilding(store);
    BuildCatalogue(store);
    store.hud = BuildStoreHud(store.layout.denominations);
    BuildDayCycleHud(store.dayCycle, store.hud.canvas->transform());
    store.laptop = BuildLaptopScreen(store.hud.canvas->transform(), store.catalogue.products,
                                     store.allProducts->allProducts);
    store.hud.laptopPanel = store.laptop.panel;
    store.hud.laptopClose = store.laptop.close;
    store.hud.cash.push_back(store.laptop.cash);
    // The game manager comes first among the controllers, so its rebuilt units exist before the
    // shelves restore and the nav mesh is built.
    store.gameManager = GameObject::Create("GameManager")->AddComponent<GameManager>();
    BuildShelves(store);
    BuildCheckout(store);
    BuildFurniture(store);
    BuildPlayer(store);
    BuildDelivery(store);
    BuildCustomers(store);
    scene::BuildWalkers(store.layout);
    WirePayments(store);
    WireHud(store);
    store.hud.aimMark = BuildDesktopHud(store.hud, store.fpc);
    BuildManagers(store);
    RaisePopups(store.hud);
    GameObject::Create("NavMesh")->AddComponent<StoreNavMeshBaker>();
}

} // namespace game
