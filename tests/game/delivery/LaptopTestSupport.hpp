/*
 * Gives laptop tests a ready scene and short helpers for ordering goods. A test describes a
 * product with CatalogueEntry, turns it into a visible row with Row, and puts boxes of it in the
 * cart with Add, which goes through the row's own plus, minus and add-to-cart methods. The rows,
 * the cart and the pending deliveries are linked in the fixture, so an order can travel the whole
 * way. SetUp runs a frame before the first row exists.
 */
#pragma once

// A laptop screen in miniature: one cart with its labels and buttons, rows made on demand, the
// pending deliveries and a HUD with the not-enough-cash popup and the controls' canvas group.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/ProductDetails.hpp"
#include "game/delivery/ProductsHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"

#include <gtest/gtest.h>

#include <string>

namespace laptop_test {

using namespace engine;
using namespace game;

// Derives both market prices from the price of one item, not of the box: an item price of 10 gives
// a market price of 13 and a maximum of 20. The amount is left at its default, and Add raises it
// later.
inline ProductAmounts CatalogueEntry(ProductType type, const std::string& name, float boxPrice, float itemPrice,
                                     float deliveryTime, int light) {
    ProductAmounts p;
    p.name = name;
    p.arabicName = "(ar)";
    p.portugueseName = "(pt)";
    p.myProductType = type;
    p.deliveryTime = deliveryTime;
    p.myPrice = boxPrice;
    p.myItemPrice = itemPrice;
    p.marketPrice = itemPrice * 1.3f;
    p.maxMarketPrice = itemPrice * 2.0f;
    p.light = light;
    return p;
}

class Laptop : public testing::Test {
protected:
    // Declared before the engine, as are the two captures, so all three outlive it when the
    // members are destroyed in reverse order.
    ScopedPrefs prefs;
    LogCapture log;
    AnalyticsCapture analytics;
    Engine engine;
    GameObject* panel = nullptr;
    ProductsHandler* cart = nullptr;
    PendingDelivery* pending = nullptr;
    Button* bank = nullptr;
    Button* buy = nullptr;
    GameObject* popup = nullptr;
    CanvasGroup* controls = nullptr;
    GameObject* hint = nullptr;
    int bankClicks = 0;

    void SetUp() override {
        GameObject* hud = GameObject::Create("HUD");
        auto* ui = hud->AddComponent<UIHandler>();
        popup = GameObject::Create("Not Enough Cash", hud->transform());
        popup->SetActive(false);
        ui->notEnoughCash = popup;
        controls = GameObject::Create("Controls", hud->transform())->AddComponent<CanvasGroup>();
        controls->alpha = 0.0f; // hidden while the laptop is in use
        ui->controlsCG = controls;

        pending = GameObject::Create("PendingDelivery")->AddComponent<PendingDelivery>();

        panel = GameObject::Create("Laptop Panel");
        cart = panel->AddComponent<ProductsHandler>();
        cart->totalCartPrice = GameObject::Create("Total", panel->transform())->AddComponent<Text>();
        cart->totalProducts = GameObject::Create("Boxes", panel->transform())->AddComponent<Text>();
        bank = GameObject::Create("Bank", panel->transform())->AddComponent<Button>();
        // The lambda holds a pointer to the fixture. That is sound because the engine is a member
        // and is destroyed before the fixture's storage goes.
        bank->onClick.AddPersistentListener([this] { ++bankClicks; });
        buy = GameObject::Create("Buy", panel->transform())->AddComponent<Button>();
        cart->bank = bank;
        cart->buy = buy;
        cart->pendingDelivery = pending;
        hint = GameObject::Create("Hint", panel->transform());
        hint->SetActive(false);
        engine.Frame(); // the cart starts empty
    }

    /// A row of `product` unlocked from `myOpening`, built inactive and then shown (as the
    /// laptop screen opening shows it).
    ProductDetails* Row(const ProductAmounts& product, int myOpening = 0) {
        GameObject* object = GameObject::Create(product.name, panel->transform());
        // Switched off before the component is added, so that the labels, buttons, product and
        // lock are in place by the time SetActive(true) brings the row to life.
        object->SetActive(false);
        auto* row = object->AddComponent<ProductDetails>();
        auto label = [&](const char* name) {
            return GameObject::Create(name, object->transform())->AddComponent<Text>();
        };
        row->productQuantityInBox = label("Items");
        row->unitPrice = label("Item Price");
        row->amount = label("Amount");
        row->totalPrice = label("Price");
        row->productName = label("Name");
        // Loops over the addresses of the three fields, so every pass assigns a separate new
        // button to the row itself and not to a copy.
        for (auto* field : {&row->plus, &row->minus, &row->addToCart})
            *field = GameObject::Create("Button", object->transform())->AddComponent<Button>();
        row->myProductAmount = product;
        row->productsHandler = cart;
        row->tut = hint;
        row->myOpening = myOpening;
        // The label has to be the first child of the lock, because LockText looks there and
        // nowhere else.
        GameObject* lock = GameObject::Create("Lock", object->transform());
        GameObject::Create("Text", lock->transform())->AddComponent<Text>();
        row->lockObj = lock;
        object->SetActive(true);
        return row;
    }

    // Needs a row whose lock has at least one child, as Row builds it; front() on an empty list is
    // undefined.
    static Text* LockText(ProductDetails* row) {
        return row->lockObj->transform()->children().front()->gameObject()->GetComponent<Text>();
    }

    /// Puts `boxes` on the row and adds them to the cart.
    static void Add(ProductDetails* row, int boxes) {
        while (row->myProductAmount.totalAmount < boxes) row->Plus();
        while (row->myProductAmount.totalAmount > boxes) row->Minus();
        // At most one of the two loops does work: from 1 box to 3 it presses plus twice, from 5 to
        // 3 minus twice. Ask only for amounts the buttons can reach, or the loop does not end.
        row->AddToCart();
    }
};

} // namespace laptop_test
