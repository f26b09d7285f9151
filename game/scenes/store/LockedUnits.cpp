#include "game/scenes/store/LockedUnits.hpp"

#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/scenes/Primitives.hpp"
#include "game/shelves/GreenShelfBuyHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <string>

namespace game::scene {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::RectSpec;
using engine::Transform;
using engine::Vector3;
namespace ui = engine::UiBuilder;

namespace {

const Color PanelColor{0.1f, 0.12f, 0.16f, 1.0f}; // opaque: the slot's own labels stand behind it
const Color LockedGreen{0.25f, 0.8f, 0.35f, 1.0f};

// The x offset counts from the middle of the panel's bottom edge. Close at -200 and Buy at 200 are
// 400 apart, so two buttons 300 wide leave a gap of 100.
Button* PanelButton(const std::string& name, Transform* parent, float x, const std::string& caption, Color color) {
    Button* button = ui::MakeButton(name, parent, RectSpec::At({0.5f, 0.0f}, {x, 36.0f}, {300.0f, 110.0f}), caption, color);
    // The search includes inactive children; a button without a text child is returned unstyled.
    if (engine::Text* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
        label->fontSize = 38;
        label->color = {0.08f, 0.08f, 0.1f, 1.0f};
    }
    return button;
}

engine::WorldText* Sign(const std::string& name, Transform* parent, Vector3 position, const std::string& text,
                        float size) {
    // Labels read from +Z; the unit's front faces -Z.
    GameObject* label = MakeNode(name, parent, position, {0.0f, 180.0f, 0.0f});
    auto* world = label->AddComponent<engine::WorldText>();
    world->text = text;
    world->fontSize = size;
    world->color = {1.0f, 1.0f, 1.0f, 1.0f};
    return world;
}

} // namespace

BuyShelfPanel BuildBuyShelfPanel(Transform* hudRoot, GameObject* notEnough) {
    BuyShelfPanel p;
    engine::Image* back = ui::MakePanel("Buy Shelf Panel", hudRoot, RectSpec::Centered({900.0f, 460.0f}), PanelColor);
    p.panel = back->gameObject();
    Transform* panel = back->transform();
    engine::Text* title = ui::MakeText("Title", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -30.0f}, {800.0f, 70.0f}),
                                       "Buy shelf", 44);
    title->color = {1.0f, 1.0f, 1.0f, 1.0f};
    p.cashTxt = ui::MakeText("Cash", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -130.0f}, {820.0f, 120.0f}), "", 38);
    p.cashTxt->color = {0.55f, 1.0f, 0.55f, 1.0f};
    p.close = PanelButton("Close", panel, -200.0f, "Close", {0.95f, 0.95f, 0.92f, 1.0f});
    p.buy = PanelButton("Buy", panel, 200.0f, "Buy", {0.45f, 0.85f, 0.45f, 1.0f});
    // Caption and size don't matter, as the button stays inactive. It exists for its click
    // listener, which shows `notEnough`.
    p.openShop = ui::MakeButton("Open Shop", panel, RectSpec::Centered({10.0f, 10.0f}), "");
    p.openShop->gameObject()->SetActive(false);

    GameObject* panelObject = p.panel;
    // The target arrives as a plain Object and is cast without a check, so register this only with
    // a GameObject.
    auto hide = [](engine::Object* target) { static_cast<GameObject*>(target)->SetActive(false); };
    p.close->onClick.AddPersistentListener(panelObject, hide);
    // The buy closes the panel whether it went through or not; a short purse says so.
    p.buy->onClick.AddPersistentListener(panelObject, hide);
    p.openShop->onClick.AddPersistentListener(notEnough, [](engine::Object* target) {
        static_cast<GameObject*>(target)->SetActive(true);
    });
    p.panel->SetActive(false);
    return p;
}

GreenShelfBuyHandler* BuildLockedSlot(ShelfParentHandler* unit, const ShelfUnitPlacement& placement,
                                      const StoreLayout& l, const std::string& name, Transform* parent,
                                      const BuyShelfPanel& panel) {
    const Vector3 size{l.unitWidth + 0.1f, l.unitHeight + 0.1f, l.unitDepth + 0.1f};
    GameObject* slot = MakeSolid(name, parent, Mesh::Box(size),
                                 Material::Transparent({0.2f, 0.9f, 0.3f, 0.18f}),
                                 placement.position + Vector3{0.0f, l.unitHeight * 0.5f, 0.0f}, {0.0f, placement.yaw, 0.0f});
    slot->SetActive(false); // restored once wired
    AddBoxCollider(slot, size);
    const float front = -l.unitDepth * 0.5f - 0.07f;
    Sign("Price", slot->transform(), {0.0f, 0.3f, front}, "$" + MoneyFormat::General(placement.cash), 0.25f);
    Sign("Level", slot->transform(), {0.0f, 0.0f, front}, SheetText::Show("Store level {0}", {std::to_string(placement.myOpening)}),
         0.16f);

    auto* handler = slot->AddComponent<GreenShelfBuyHandler>();
    // The frame is what shows the unit; its pieces turn green while it is locked.
    if (Transform* frame = unit->transform()->Find("Frame"))
        for (engine::MeshRenderer* renderer : frame->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            handler->meshRenderer.emplace_back(renderer);
            handler->shelfMat.push_back(renderer->material);
            Material green = renderer->material;
            green.color = LockedGreen;
            handler->green.push_back(green);
        }
    handler->buyShelfPanel = panel.panel;
    handler->buyBtn = panel.buy;
    handler->shelfParentHandler = unit;
    handler->openShop = panel.openShop;
    handler->cash = placement.cash;
    handler->cashTxt = panel.cashTxt;
    handler->myOpening = placement.myOpening;
    slot->SetActive(true);
    return handler;
}

} // namespace game::scene
