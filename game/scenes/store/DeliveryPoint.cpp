#include "game/scenes/store/DeliveryPoint.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/Product.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/store/DeliveryDisplay.hpp"

#include <algorithm>
#include <string>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

namespace {

const Color Cardboard{0.7f, 0.52f, 0.32f, 1.0f};
const Color CardboardInside{0.55f, 0.4f, 0.24f, 1.0f};
constexpr float WallMetres = 0.02f;
constexpr float BoxMassKg = 3.0f;

engine::WorldText* SideLabel(Transform* parent, const std::string& text, Vector3 position, float yaw, float width) {
    GameObject* label = MakeNode("Label", parent, position, {0.0f, yaw, 0.0f});
    auto* world = label->AddComponent<engine::WorldText>();
    world->text = text;
    world->fontSize = 0.06f;
    world->color = {0.12f, 0.08f, 0.05f, 1.0f};
    world->maxWidth = width;
    return world;
}

/// The closed box: cardboard, a tape strip and the product's colour band with its name on the
/// long sides, so a player tells the boxes apart on the pavement.
void MakeClosedModel(GameObject* closed, Vector3 size, Color band, const std::string& caption) {
    Transform* root = closed->transform();
    MakeSolid("Carton", root, Mesh::Box(size), Material::Colored(Cardboard), {0.0f, size.y * 0.5f, 0.0f});
    MakeSolid("Tape", root, Mesh::Box({size.x + 0.004f, 0.004f, 0.06f}), Material::Colored({0.85f, 0.75f, 0.55f, 1.0f}),
              {0.0f, size.y + 0.002f, 0.0f});
    // The band is 0.004 larger than the carton, so 0.002 stands out on each side and the two
    // surfaces do not flicker through each other. It covers 30 to 60 percent of the height, below
    // the labels at 75 percent.
    MakeSolid("Band", root, Mesh::Box({size.x + 0.004f, size.y * 0.3f, size.z + 0.004f}), Material::Colored(band),
              {0.0f, size.y * 0.45f, 0.0f});
    // Labels read from +Z; one on each long face.
    SideLabel(root, caption, {0.0f, size.y * 0.75f, -size.z * 0.5f - 0.004f}, 180.0f, size.x * 0.9f);
    SideLabel(root, caption, {0.0f, size.y * 0.75f, size.z * 0.5f + 0.004f}, 0.0f, size.x * 0.9f);
}

/// The open box: a tray of cardboard walls with no lid, low enough that a player carrying it
/// sees the goods inside.
void MakeOpenModel(GameObject* opened, Vector3 size) {
    Transform* root = opened->transform();
    size.y *= 0.5f;
    const Material inside = Material::Colored(CardboardInside);
    const Material outside = Material::Colored(Cardboard);
    MakeSolid("Bottom", root, Mesh::Box({size.x, WallMetres, size.z}), inside, {0.0f, WallMetres * 0.5f, 0.0f});
    for (float side : {-1.0f, 1.0f}) {
        // Moving each wall in by half its thickness keeps the outer faces within the box's size:
        // at size.x 0.6 the wall centres lie 0.29 from the middle and the outer faces 0.3.
        MakeSolid("Side", root, Mesh::Box({WallMetres, size.y, size.z}), outside,
                  {side * (size.x - WallMetres) * 0.5f, size.y * 0.5f, 0.0f});
        MakeSolid("End", root, Mesh::Box({size.x, size.y, WallMetres}), outside,
                  {0.0f, size.y * 0.5f, side * (size.z - WallMetres) * 0.5f});
    }
}

/// A product box: closed and open models, the items shown inside, the items it puts on a shelf.
DeliveryBox* MakeProductBox(Transform* holder, const CatalogueEntry& entry, const Product* item, int items, Vector3 size) {
    const ProductAmounts& product = entry.product;
    std::string name = product.name;
    std::erase(name, ' ');
    // The origin is the box's centre, so aiming at the box aims at its middle.
    GameObject* object = MakeNode(name + "Box", holder);
    AddBoxCollider(object, size);
    object->AddComponent<engine::Rigidbody>()->mass = BoxMassKg;
    auto* box = object->AddComponent<DeliveryBox>();
    box->productAmount = product;
    box->productAmount.mySprite = nullptr;

    const Vector3 base{0.0f, -size.y * 0.5f, 0.0f};
    GameObject* closed = MakeNode("Closed", object->transform(), base);
    MakeClosedModel(closed, size, entry.color, SheetText::Show(product.name)); // the name the player reads
    GameObject* opened = MakeNode("Opened", object->transform(), base);
    MakeOpenModel(opened, size);
    box->closed = closed;
    box->opened = opened;

    // Items stand in a grid inside: the shown models in the open box, the real ones beside them.
    const int columns = std::max(1, (items + 2) / 3);
    const int rows = (items + columns - 1) / columns;
    const float cellX = (size.x - 2.0f * WallMetres) / static_cast<float>(columns);
    const float cellZ = (size.z - 2.0f * WallMetres) / static_cast<float>(rows);
    const Vector3 extent = ShapeExtent(entry.shape, entry.size);
    const float scale = std::min({1.0f, cellX * 0.9f / extent.x, cellZ * 0.9f / extent.z, (size.y - 0.04f) / extent.y});
    const auto mesh = ShapeMesh(entry.shape, entry.size * scale);
    GameObject* contents = MakeNode("Items", opened->transform());
    GameObject* goods = MakeNode("Goods", object->transform(), base);
    for (int i = 0; i < items; ++i) {
        const Vector3 at{-size.x * 0.5f + WallMetres + cellX * (static_cast<float>(i % columns) + 0.5f), WallMetres,
                         -size.z * 0.5f + WallMetres + cellZ * (static_cast<float>(i / columns) + 0.5f)};
        GameObject* shown = MakeSolid("Item" + std::to_string(i + 1), contents->transform(), mesh,
                                      Material::Colored(entry.color), at + Vector3{0.0f, extent.y * scale * 0.5f, 0.0f});
        box->myItems.emplace_back(shown->transform());
        if (!item) continue;
        GameObject* real = engine::Instantiate(item->gameObject(), goods->transform());
        real->transform()->SetLocalPosition(at + Vector3{0.0f, extent.y * 0.5f * scale, 0.0f});
        real->SetActive(false);
        box->myObjects.emplace_back(real->transform());
    }
    opened->SetActive(false);
    // The box's own glow: on for a new player's first boxes and while aimed at (DeliveryBox).
    box->highlight = object->AddComponent<engine::Outline>();
    return box;
}

/// A box holding a shelf unit: a tall flat carton that turns into the unit when lifted.
DeliveryBox* MakeShelfBox(Transform* holder, GameObject* shelfTemplate, Vector3 size) {
    const Vector3 flat{size.x * 1.4f, size.y * 0.5f, size.z}; // still inside one drop point's room
    GameObject* object = MakeNode("ShelfBox", holder);
    AddBoxCollider(object, flat);
    object->AddComponent<engine::Rigidbody>()->mass = BoxMassKg * 3.0f;
    auto* box = object->AddComponent<DeliveryBox>();
    box->productAmount.name = "Shelf";
    box->productAmount.myProductType = ProductType::Shelf;
    box->IsShelf = true;
    box->Shelf = shelfTemplate;
    GameObject* closed = MakeNode("Closed", object->transform(), {0.0f, -flat.y * 0.5f, 0.0f});
    MakeClosedModel(closed, flat, {0.4f, 0.45f, 0.55f, 1.0f}, "SHELF");
    box->closed = closed;
    box->Box = closed;
    // Lit only while aimed at.
    box->highlight = object->AddComponent<engine::Outline>();
    box->highlight->SetEnabled(false);
    return box;
}

} // namespace

DeliveryPoint BuildDeliveryPoint(const StoreLayout& layout, const Catalogue& catalogue, const AllProducts& products,
                                 GameObject* shelfTemplate, const DeliveryDisplay& display, engine::Button* bank) {
    DeliveryPoint built;
    built.point = MakeNode("Delivery Point", nullptr, layout.deliveryPoint);
    Transform* point = built.point->transform();

    // A pale patch marks where boxes arrive; the drop points lie on it, a spacing apart, so the
    // boxes of a full grid never touch.
    const float s = layout.deliverySpacing;
    const float w = s * static_cast<float>(layout.deliveryColumns);
    const float d = s * static_cast<float>(layout.deliveryRows);
    MakeSolid("Marking", point, Mesh::Box({w, 0.004f, d}), Material::Colored({0.85f, 0.8f, 0.45f, 1.0f}),
              {0.0f, 0.002f, 0.0f});
    int n = 0;
    for (int row = 0; row < layout.deliveryRows; ++row)
        for (int column = 0; column < layout.deliveryColumns; ++column) {
            const Vector3 at{-w * 0.5f + s * (static_cast<float>(column) + 0.5f), 0.0f,
                             -d * 0.5f + s * (static_cast<float>(row) + 0.5f)};
            built.drops.push_back(MakeNode("Drop" + std::to_string(++n), point, at)->transform());
        }

    GameObject* holder = MakeNode("Delivery Box Templates", point);
    holder->SetActive(false);
    const CatalogueEntry* shelfEntry = nullptr;
    for (const CatalogueEntry& entry : catalogue.products) {
        if (entry.product.myProductType == ProductType::Shelf) {
            if (!shelfEntry) shelfEntry = &entry; // its box is the shelf box below
            continue;
        }
        const auto item = std::find_if(products.allProductObjects.begin(), products.allProductObjects.end(),
                                       [&](const engine::Ref<Product>& p) {
                                           return p && p->product.myProductType == entry.product.myProductType;
                                       });
        built.templates.push_back(MakeProductBox(holder->transform(), entry,
                                                 item != products.allProductObjects.end() ? item->get() : nullptr,
                                                 catalogue.itemsPerBox, layout.deliveryBoxSize));
    }
    if (shelfTemplate) {
        DeliveryBox* box = MakeShelfBox(holder->transform(), shelfTemplate, layout.deliveryBoxSize);
        if (shelfEntry) {
            box->productAmount = shelfEntry->product;
            box->productAmount.mySprite = nullptr;
        }
        built.templates.push_back(box);
    }

    auto* deliveries = GameObject::Create("PendingDelivery")->AddComponent<PendingDelivery>();
    deliveries->deliveryObj = display.display;
    deliveries->timeTxt = display.time;
    deliveries->lightTxt = display.lightPrice;
    deliveries->x1 = display.x1;
    deliveries->x3 = display.x3;
    deliveries->bankBtn = bank;
    for (DeliveryBox* box : built.templates) deliveries->deliveryBoxes.emplace_back(box);
    for (Transform* drop : built.drops) deliveries->boxPos.emplace_back(drop);
    display.speedUpLight->onClick.AddPersistentListener(
        deliveries, [](engine::Object* target) { static_cast<PendingDelivery*>(target)->SpeedUp(true); });
    display.watchAd->onClick.AddPersistentListener(
        deliveries, [](engine::Object* target) { static_cast<PendingDelivery*>(target)->SpeedUp(false); });
    built.deliveries = deliveries;
    return built;
}

} // namespace game::scene
