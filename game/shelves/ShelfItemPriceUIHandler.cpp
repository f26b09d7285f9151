#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/Product.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/localisation/SheetText.hpp"
#include "game/shelves/ShelfHandler.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

constexpr const char* PanelFormat = "#00.00";
// Price width of one light step: with a reference of 2.00 the first light is due at 2.40.
constexpr float LightStep = 0.4f;
constexpr const char* Screen = "_ShelfItemPriceUIHandler";

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->text = text;
}

void SetPlayerFree(bool free) {
    if (engine::FirstPersonController* fpc = PlayerHandler::FCP()) {
        fpc->canMove = free;
        fpc->canRotate = free;
    }
}

/// Ends the tag's glow: both its highlighted state and the effect.
void TagHighlightOff(ShelfHandler* shelf) {
    if (!shelf) return;
    if (engine::GameObject* tag = shelf->priceTag.get())
        if (auto* outline = tag->GetComponent<engine::Outline>()) outline->SetEnabled(false);
}

engine::Sprite* CatalogueSprite(ProductType type) {
    const ProductAmounts* entry = AllProducts::FindProduct(type);
    return entry ? entry->mySprite.get() : nullptr;
}

} // namespace

ShelfItemPriceUIHandler* ShelfItemPriceUIHandler::Instance() { return instance_.get(); }

void ShelfItemPriceUIHandler::Awake() { instance_ = this; }

void ShelfItemPriceUIHandler::Start() {
    if (engine::Slider* slider = priceSlider.get())
        slider->onValueChanged.AddListener([self = engine::Ref<ShelfItemPriceUIHandler>(this)](float) {
            if (self && self->priceSlider && !self->filling_) self->SetUIOnSlider(self->priceSlider->value());
        });
}

void ShelfItemPriceUIHandler::SetMe(float price, ShelfHandler* selectedShelf) {
    engine::Analytics::LogEvent("SetPriceValue_Button", Screen, "Clicked");
    TagHighlightOff(selectedShelf);
    currentShelf = selectedShelf;
    lights = 0;
    SetText(lighting, "0");

    myProductAmount = selectedShelf ? selectedShelf->shelf.product : ProductAmounts{};
    currentProductMarketPrice = std::max(price, myProductAmount.marketPrice);
    SetText(cost, MoneyFormat::Dollars(price, PanelFormat));
    SetText(currentPrice, MoneyFormat::Dollars(price, PanelFormat));
    SetText(marketPrice, MoneyFormat::Dollars(myProductAmount.marketPrice, PanelFormat));
    if (engine::Image* image = itemImg.get()) image->sprite = CatalogueSprite(myProductAmount.myProductType);
    SetText(productName, SheetText::Show(myProductAmount.name));

    engine::Slider* slider = priceSlider.get();
    float value = price;
    if (slider) {
        filling_ = true;
        // Silently: the slider still holds the last shelf's price, and moving it into this shelf's
        // range is no choice of the player's, so it must not count towards the light cost.
        slider->SetMaxValue(std::max(myProductAmount.maxMarketPrice, myProductAmount.myItemPrice));
        slider->SetMinValue(myProductAmount.myItemPrice);
        slider->SetValueWithoutNotify(price);
        filling_ = false;
        value = slider->value();
    }
    SetText(profit, MoneyFormat::Dollars(value - myProductAmount.myItemPrice, PanelFormat));
    SetUIOnSlider(value);
}

void ShelfItemPriceUIHandler::SetUIOnSlider(float val) {
    SetText(profit, MoneyFormat::Dollars(val - myProductAmount.myItemPrice, PanelFormat));
    SetText(currentPrice, MoneyFormat::Dollars(val, PanelFormat));
    const float m = currentProductMarketPrice;
    // At most one light changes per call. With a reference of 2.00 and two lights, 3.20 adds the
    // third, which comes off only below 2.80; the gap keeps a slider resting near a threshold from
    // flickering between two counts.
    if (val >= m + static_cast<float>(lights + 1) * LightStep) {
        ++lights;
    } else if (val > m && val < m + static_cast<float>(std::max(lights - 1, 1)) * LightStep) {
        lights = std::max(lights - 1, 0);
    } else {
        return;
    }
    SetText(lighting, std::to_string(lights));
}

void ShelfItemPriceUIHandler::Refuse() {
    gameObject()->SetActive(false);
    if (engine::GameObject* popup = UIHandler::NotEnoughCash()) popup->SetActive(true);
    // Runs the button's own listeners as if it had been clicked. The controls are freed after
    // that, so they end up free even if a listener locked them.
    if (engine::Button* button = bank.get()) button->onClick.Invoke();
    SetPlayerFree(true);
}

void ShelfItemPriceUIHandler::Apply(float price) {
    ShelfHandler* shelf = currentShelf.get();
    if (shelf) {
        // The price must be in the record before Save, which writes the record and reads it back.
        // Items that are gone or carry no Product are passed over.
        shelf->shelf.currentItemPrice = price;
        for (const engine::Ref<engine::Transform>& item : shelf->shelf.objectT)
            if (engine::Transform* t = item.get())
                if (auto* product = t->gameObject()->GetComponent<Product>()) product->myCurrentPrice = price;
        shelf->Save();
    }
    SetPlayerFree(true);
    engine::Prefs::SetInt(SharedPref::ShelfPriceSetTut, 1);
    // The shop tutorial is started after each price set here until its own flag is 1.
    if (engine::Prefs::GetInt(SharedPref::ShopOpenCloseTut, 0) != 1)
        if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->ShopOpenCloseTutorial();
}

void ShelfItemPriceUIHandler::Save() {
    engine::Analytics::LogEvent("SaveNewPriceItem_Button", Screen, "Clicked");
    const std::int32_t light = engine::Prefs::GetInt(SharedPref::Light, 50);
    // Tested before anything is taken. The exact amount is enough: 3 lights held pay for a cost of
    // 3, 2 do not.
    if (light < lights) {
        Refuse();
        return;
    }
    // The shelf may have gone (sold empty and rebuilt, or destroyed) while the panel was open.
    if (!currentShelf) {
        Close();
        return;
    }
    TagHighlightOff(currentShelf.get());
    engine::Prefs::SetInt(SharedPref::Light, light - lights);
    // Whole cents: the slider is continuous, and a price between cents shows as one amount on the
    // tag and the till but charges another, so exact change would fall short.
    const float raw = priceSlider ? priceSlider->value() : currentShelf->shelf.currentItemPrice;
    // For example 2.3456 becomes 234.56, then 235, then 2.35.
    const float price = std::round(raw * 100.0f) / 100.0f;
    // Paid once: a second press of the same price must not take the light again.
    currentProductMarketPrice = std::max(currentProductMarketPrice, price);
    // The count restarts from the raised reference: after paying for 2.80 against 2.00, the next
    // light is due at 3.20.
    lights = 0;
    SetText(lighting, "0");
    Apply(price);
}

void ShelfItemPriceUIHandler::Boost() {
    const std::int32_t boosters = engine::Prefs::GetInt(SharedPref::BoosterAmount, 3);
    if (boosters < 1) {
        Refuse();
        return;
    }
    if (!currentShelf) {
        Close();
        return;
    }
    engine::Prefs::SetInt(SharedPref::BoosterAmount, boosters - 1);
    TagHighlightOff(currentShelf.get());
    // The light shown is taken too, but never past what the player holds.
    const std::int32_t light = engine::Prefs::GetInt(SharedPref::Light, 50);
    engine::Prefs::SetInt(SharedPref::Light, light - std::clamp(lights, 0, std::max(light, 0)));
    const float top = myProductAmount.maxMarketPrice;
    Apply(top);

    if (engine::GameObject* done = priceDone.get()) done->SetActive(true);
    if (engine::Image* image = priceDoneItemImg.get()) image->sprite = CatalogueSprite(myProductAmount.myProductType);
    // The product as the player reads it; an Arabic sentence is shaped whole, name and price in it.
    const std::string name = SheetText::Logical(myProductAmount.name);
    const std::string price = MoneyFormat::General(top);
    switch (engine::Prefs::GetInt(SharedPref::myLanguage, 0)) {
    case 0: SetText(priceDoneTxt, "Great!\nNow " + name + "'s price is $" + price); break;
    case 1: SetText(priceDoneTxt, engine::ArabicShaper::Shape("عظيم!\nالآن سعر " + name + " هو $" + price)); break;
    case 2: SetText(priceDoneTxt, "Ótimo!\nAgora o preço de " + name + " é $" + price); break;
    default: break;
    }
    gameObject()->SetActive(false);
}

void ShelfItemPriceUIHandler::Close() {
    gameObject()->SetActive(false);
    SetPlayerFree(true);
}

} // namespace game
