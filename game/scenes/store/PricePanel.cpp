#include "game/scenes/store/PricePanel.hpp"

#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/scenes/UiPalette.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <string>

namespace game::scene {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::RectSpec;
using engine::Text;
using engine::TextAnchor;
using engine::Transform;
using engine::Vector2;
namespace ui = engine::UiBuilder;
using namespace palette;

namespace {

// Canvas units of the 1920 x 1080 reference: at 800 x 450 a button of 110 is still a finger wide.
const Color LightColor{1.0f, 0.85f, 0.3f, 1.0f};
const Color BoostColor{1.0f, 0.75f, 0.3f, 1.0f};

/// A caption over its value, in one of the panel's columns.
Text* Figure(Transform* panel, const std::string& name, const std::string& caption, Vector2 at, Color color) {
    // Narrow columns: the longest caption ("Preço de mercado") must not reach the next one.
    ui::MakeText(name + " Caption", panel, RectSpec::At({0.0f, 1.0f}, at, {265.0f, 50.0f}), caption, 26, TextAnchor::MiddleLeft,
                 CaptionColor);
    return ui::MakeText(name, panel, RectSpec::At({0.0f, 1.0f}, {at.x, at.y - 50.0f}, {300.0f, 64.0f}), "$00.00", 46,
                        TextAnchor::MiddleLeft, color);
}

// Buttons at -380, 0 and 380 are 300 wide, which leaves 80 between neighbours and a row 1060 wide,
// the same as the price slider.
Button* PanelButton(const std::string& name, Transform* parent, float x, const std::string& caption, Color color) {
    Button* button = ui::MakeButton(name, parent, RectSpec::At({0.5f, 0.0f}, {x, 36.0f}, {300.0f, 110.0f}), caption, color);
    if (Text* label = button->gameObject()->GetComponentInChildren<Text>(true)) {
        label->fontSize = 38;
        label->color = {0.08f, 0.08f, 0.1f, 1.0f};
    }
    return button;
}

} // namespace

PricePanel BuildPricePanel(GameObject* panelObject, Transform* hudRoot) {
    PricePanel p;
    p.panel = panelObject;
    Transform* panel = panelObject->transform();
    if (auto* rect = panelObject->GetComponent<engine::RectTransform>()) rect->sizeDelta = {1200.0f, 800.0f};
    // Opaque: the shelf and the HUD's hints behind it would show through the figures.
    if (auto* back = panelObject->GetComponent<engine::Image>()) back->color = PanelColor;

    p.itemImg = ui::MakePanel("Item Image", panel, RectSpec::At({0.0f, 1.0f}, {50.0f, -110.0f}, {170.0f, 170.0f}));
    p.productName = ui::MakeText("Product Name", panel, RectSpec::At({0.0f, 1.0f}, {240.0f, -130.0f}, {560.0f, 70.0f}), "", 44,
                                 TextAnchor::MiddleLeft, {1.0f, 1.0f, 1.0f, 1.0f});
    p.lighting = ui::MakeText("Light", panel, RectSpec::At({1.0f, 1.0f}, {-50.0f, -130.0f}, {320.0f, 70.0f}), "0", 44,
                              TextAnchor::MiddleRight, LightColor);
    ui::MakeText("Light Caption", panel, RectSpec::At({1.0f, 1.0f}, {-50.0f, -200.0f}, {320.0f, 50.0f}), "Light cost", 30,
                 TextAnchor::MiddleRight, CaptionColor);

    p.cost = Figure(panel, "Cost", "Current price", {50.0f, -300.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    p.marketPrice = Figure(panel, "Market Price", "Market price", {330.0f, -300.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    p.currentPrice = Figure(panel, "New Price", "New price", {610.0f, -300.0f}, MoneyColor);
    p.profit = Figure(panel, "Profit", "Profit", {890.0f, -300.0f}, MoneyColor);

    p.priceSlider = ui::MakeSlider("Price Slider", panel, RectSpec::At({0.5f, 1.0f}, {0.0f, -500.0f}, {1060.0f, 90.0f}));

    p.close = PanelButton("Close", panel, -380.0f, "Close", ButtonColor);
    p.boost = PanelButton("Boost", panel, 0.0f, "Boost", BoostColor);
    p.save = PanelButton("Save", panel, 380.0f, "Save", GoColor);

    engine::Image* done = ui::MakePanel("Price Done Panel", hudRoot, RectSpec::Centered({820.0f, 500.0f}), PanelColor);
    p.priceDone = done->gameObject();
    Transform* d = done->transform();
    p.priceDoneItemImg = ui::MakePanel("Item Image", d, RectSpec::At({0.5f, 1.0f}, {0.0f, -30.0f}, {150.0f, 150.0f}));
    p.priceDoneTxt = ui::MakeText("Text", d, RectSpec::At({0.5f, 1.0f}, {0.0f, -200.0f}, {760.0f, 140.0f}), "", 40,
                                  TextAnchor::MiddleCenter, {1.0f, 1.0f, 1.0f, 1.0f});
    p.priceDoneOk = PanelButton("OK", d, 0.0f, "OK", GoColor);
    p.priceDone->SetActive(false);
    return p;
}

// Call once per panel: a second call would add the listeners again, and one click on Save would
// then save twice. The handler and the buttons are used without null checks.
void WirePricePanel(const PricePanel& w, ShelfItemPriceUIHandler* handler, Button* bank) {
    handler->cost = w.cost;
    handler->currentPrice = w.currentPrice;
    handler->marketPrice = w.marketPrice;
    handler->profit = w.profit;
    handler->lighting = w.lighting;
    handler->productName = w.productName;
    handler->itemImg = w.itemImg;
    handler->priceSlider = w.priceSlider;
    // The bank button comes from outside this panel, so the caller must have built it already.
    handler->bank = bank;
    handler->priceDone = w.priceDone;
    handler->priceDoneItemImg = w.priceDoneItemImg;
    handler->priceDoneTxt = w.priceDoneTxt;

    // Saving keeps the panel open by itself; the button closes it once the price is in.
    w.save->onClick.AddPersistentListener(handler, &ShelfItemPriceUIHandler::Save);
    w.save->onClick.AddPersistentListener(handler, &ShelfItemPriceUIHandler::Close);
    w.boost->onClick.AddPersistentListener(handler, &ShelfItemPriceUIHandler::Boost);
    // Close goes through the handler, as Save does, so both ways out run the same closing code.
    w.close->onClick.AddPersistentListener(handler, &ShelfItemPriceUIHandler::Close);
    // OK only hides the confirmation and doesn't involve the handler.
    w.priceDoneOk->onClick.AddPersistentListener(w.priceDone, [](engine::Object* target) {
        static_cast<GameObject*>(target)->SetActive(false);
    });
}

} // namespace game::scene
