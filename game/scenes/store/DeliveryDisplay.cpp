#include "game/scenes/store/DeliveryDisplay.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/frontend/GiveWayToPanels.hpp"

namespace game::scene {

using engine::Color;
using engine::RectSpec;
using engine::TextAnchor;
namespace ui = engine::UiBuilder;

namespace {

engine::Text* Label(const std::string& name, engine::Transform* parent, const RectSpec& rect, const std::string& text,
                    int size, Color color = {1.0f, 1.0f, 1.0f, 1.0f}, TextAnchor alignment = TextAnchor::MiddleCenter) {
    engine::Text* label = ui::MakeText(name, parent, rect, text, size, alignment);
    label->color = color;
    return label;
}

} // namespace

DeliveryDisplay BuildDeliveryDisplay(engine::Transform* hudRoot, const std::vector<engine::GameObject*>& panelsOver) {
    DeliveryDisplay d;
    // Top right, under the pause and settings buttons, clear of the counters and the banners.
    engine::Image* panel = ui::MakePanel("Delivery Display", hudRoot,
                                         RectSpec::At({1.0f, 1.0f}, {-30.0f, -130.0f}, {640.0f, 230.0f}),
                                         {0.08f, 0.1f, 0.14f, 0.8f});
    panel->raycastTarget = false;
    engine::Transform* root = panel->transform();
    d.display = panel->gameObject();

    Label("Title", root, RectSpec::At({0.0f, 1.0f}, {20.0f, -10.0f}, {300.0f, 44.0f}), "Deliveries", 30,
          {0.75f, 0.85f, 1.0f, 1.0f}, TextAnchor::MiddleLeft);
    const Color gold{1.0f, 0.85f, 0.3f, 1.0f};
    d.x1 = Label("x1", root, RectSpec::At({1.0f, 1.0f}, {-20.0f, -10.0f}, {80.0f, 44.0f}), "x1", 30, gold)->gameObject();
    d.x3 = Label("x3", root, RectSpec::At({1.0f, 1.0f}, {-20.0f, -10.0f}, {80.0f, 44.0f}), "x3", 30, gold)->gameObject();
    d.time = Label("Time Text", root, RectSpec::At({0.5f, 1.0f}, {0.0f, -58.0f}, {610.0f, 60.0f}), "", 32);

    d.speedUpLight = ui::MakeButton("Speed Up Button", root, RectSpec::At({0.0f, 0.0f}, {20.0f, 16.0f}, {300.0f, 90.0f}),
                                    "", {1.0f, 0.85f, 0.35f, 1.0f});
    Label("Text", d.speedUpLight->transform(), RectSpec::At({0.0f, 0.5f}, {14.0f, 0.0f}, {180.0f, 70.0f}), "Speed Up", 30,
          {0.1f, 0.1f, 0.1f, 1.0f}, TextAnchor::MiddleLeft);
    d.lightPrice = Label("Price", d.speedUpLight->transform(), RectSpec::At({1.0f, 0.5f}, {-14.0f, 0.0f}, {90.0f, 70.0f}),
                         "0", 34, {0.45f, 0.25f, 0.0f, 1.0f}, TextAnchor::MiddleRight);
    d.watchAd = ui::MakeButton("Watch Ad Button", root, RectSpec::At({1.0f, 0.0f}, {-20.0f, 16.0f}, {290.0f, 90.0f}),
                               "Watch Ad", {0.55f, 0.8f, 1.0f, 1.0f});
    if (auto* caption = d.watchAd->transform()->Find("Text"))
        if (auto* text = caption->gameObject()->GetComponent<engine::Text>()) {
            text->fontSize = 28;
            text->color = {0.1f, 0.1f, 0.1f, 1.0f};
        }
    auto* giveWay = d.display->AddComponent<GiveWayToPanels>();
    for (engine::GameObject* over : panelsOver) giveWay->panels.emplace_back(over);
    // Drawn with the counters, under every panel and popup that opens over the screen.
    if (engine::Transform* bar = hudRoot->Find("Top Bar")) root->SetSiblingIndex(bar->GetSiblingIndex() + 1);
    d.display->SetActive(false);
    return d;
}

} // namespace game::scene
