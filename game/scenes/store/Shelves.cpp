#include "game/scenes/store/Shelves.hpp"

#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/guidance/PointerPlacement.hpp"
#include "game/interaction/MaterialTransparencyOscillation.hpp"
#include "game/interaction/SaveLoadTransform.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreHud.hpp"
#include "game/scenes/store/LockedUnits.hpp"
#include "game/scenes/store/Parts.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceTagSetter.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <cmath>
#include <string>

namespace game::scene {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::Transform;
using engine::Vector3;

namespace {

const Color ShelfColor{0.86f, 0.86f, 0.88f, 1.0f};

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

} // namespace

Shelves BuildShelves(const StoreLayout& l, StoreHud& hud) {
    Shelves built;
    GameObject* shelves = GameObject::Create("Shelves");
    GameObject* locks = GameObject::Create("Locked Slots");
    const BuyShelfPanel buyPanel = BuildBuyShelfPanel(hud.canvas->transform(), hud.notEnoughCash);
    hud.buyShelfPanel = buyPanel.panel;
    hud.buyShelfClose = buyPanel.close;
    int lockNumber = 0;
    for (const ShelfUnitPlacement& placement : l.shelfUnits) {
        // A locked unit stays put behind its slot, which takes the aim until the unit is bought.
        built.units.push_back(BuildShelfUnit(placement.name, shelves->transform(), placement.position, placement.yaw, l,
                                             !placement.locked, true));
        if (placement.locked)
            BuildLockedSlot(built.units.back(), placement, l, "LockedSlot" + std::to_string(++lockNumber),
                            locks->transform(), buyPanel);
    }
    if (!built.units.empty()) {
        // The unit straight down the aisle from the door: the first a player walking in faces.
        Transform* first = built.units.front()->transform();
        for (ShelfParentHandler* unit : built.units)
            if (std::fabs(unit->transform()->position().x) < std::fabs(first->position().x)) first = unit->transform();
        built.shelfPointer = MakePointer("Shelf Pointer", first, {0.0f, l.unitHeight + 0.5f, -0.2f}, {first->gameObject()});
        // Over the price tag of a stocked shelf (one shows only then), this unit's first; just in
        // front of the unit, so none of it pokes into the shelves.
        std::vector<GameObject*> tags;
        auto tagsOf = [&](const ShelfParentHandler* unit) {
            for (const auto& shelf : unit->shelfHandlers)
                if (shelf) tags.push_back(shelf->priceTag.get());
        };
        tagsOf(first->gameObject()->GetComponent<ShelfParentHandler>());
        for (const ShelfParentHandler* unit : built.units)
            if (unit->transform() != first) tagsOf(unit);
        built.pricePointer = MakePointer("Price Pointer", first, {0.0f, 0.9f, -l.unitDepth * 0.5f - 0.3f}, tags);
        built.pricePointer->GetComponent<PointerPlacement>()->offset = {0.0f, 0.0f, -0.13f};
    }

    // The unit a bought shelf box turns into; copies are rebuilt at start by the game manager.
    GameObject* templates = GameObject::Create("Templates");
    templates->SetActive(false);
    built.shelfTemplate =
        BuildShelfUnit("Shelf", templates->transform(), {2.0f, 0.0f, 8.6f}, 0.0f, l, true, false)->gameObject();
    return built;
}

} // namespace game::scene
