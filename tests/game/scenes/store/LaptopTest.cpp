#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/ScrollView.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/AllProducts.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/ProductDetails.hpp"
#include "game/delivery/ProductsHandler.hpp"
#include "game/progression/XPManager.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreContent.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

using namespace engine;
using namespace game;

namespace {

class LaptopScene : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    GameObject* panel = nullptr;
    Transform* content = nullptr;

    void SetUp() override {
        SceneManager::Register(StoreScene, "Store", BuildStoreScene);
        // A named shop: the naming panel holds a new player until then, over the laptop.
        Prefs::SetString("MarketName", "LAPTOP MART");
    }

    // Returns void because the ASSERT macros need it. Prefs that the scene should see have to be
    // set before this call.
    void LoadAndOpen() {
        SceneManager::LoadScene(StoreScene);
        for (int i = 0; i < 3; ++i) engine.Frame();
        panel = Find("HUD/Laptop Panel");
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);
        // The panel gets one frame in the open state before its list is looked up.
        engine.Frame();
        content = panel->transform()->Find("Products/Viewport/Content");
        ASSERT_NE(content, nullptr);
    }

    GameObject* Find(std::string_view path) { return test::FindByPath(engine, path); }

    // Rows are found by object name, which must equal ProductTypeName for the type. Gives null for
    // a product without a row.
    ProductDetails* RowOf(ProductType type) {
        Transform* row = content->Find(std::string(ProductTypeName(type)));
        return row ? row->gameObject()->GetComponent<ProductDetails>() : nullptr;
    }

    /// Taps the middle of a widget through the pointer path a finger takes.
    void Tap(GameObject* widget) {
        // The position is taken at the moment of the tap, so the widget has to be scrolled into
        // view beforehand.
        const Vector2 at = widget->GetComponent<RectTransform>()->ScreenRect().center();
        auto& events = engine.GetService<EventSystem>();
        events.PointerDown(0, at);
        events.PointerUp(0, at);
        engine.Frame();
    }
};

TEST_F(LaptopScene, ARowPerCatalogueProductOpenLevelsFirstWithTheCataloguesPictures) {
    LoadAndOpen();
    const Catalogue catalogue = LoadCatalogue();
    const std::vector<ProductDetails*> rows = content->gameObject()->GetComponentsInChildren<ProductDetails>(true);
    ASSERT_EQ(rows.size(), catalogue.products.size());
    // Comparing neighbours is enough to prove the whole list is in order. Rows with equal opening
    // levels may follow one another.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1]->myOpening, rows[i]->myOpening) << i;
    for (const CatalogueEntry& entry : catalogue.products) {
        ProductDetails* row = RowOf(entry.product.myProductType);
        ASSERT_NE(row, nullptr) << entry.product.name;
        EXPECT_EQ(row->myOpening, entry.myOpening) << entry.product.name;
        // The row has to agree with AllProducts too, so the laptop cannot show a price different
        // from the one the rest of the game looks up.
        const ProductAmounts* product = AllProducts::FindProduct(entry.product.myProductType);
        ASSERT_NE(product, nullptr);
        EXPECT_EQ(row->myProductAmount.name, product->name);
        EXPECT_FLOAT_EQ(row->myProductAmount.myPrice, product->myPrice);
        // The same sprite object is expected, not merely one that looks alike.
        EXPECT_EQ(row->itemImg->sprite.get(), product->mySprite.get()) << entry.product.name;
        EXPECT_EQ(row->productsHandler.get(), panel->GetComponent<ProductsHandler>());
    }
    // A new player's cheapest box fits the starting 100.
    EXPECT_LE(RowOf(ProductType::Flour)->myProductAmount.myPrice, 100.0f);
    EXPECT_EQ(RowOf(ProductType::Flour)->myOpening, 0);
}

TEST_F(LaptopScene, TheCartSendsToTheScenesDeliveriesAndPopupsShowOverTheLaptop) {
    LoadAndOpen();
    auto* cart = panel->GetComponent<ProductsHandler>();
    ASSERT_NE(cart->pendingDelivery.get(), nullptr);
    EXPECT_EQ(cart->pendingDelivery.get(), PendingDelivery::Instance());
    Transform* popup = Find("HUD/Not Enough Cash")->transform();
    // Among siblings in the HUD the later one is drawn on top, so the popup needs the higher index
    // to be seen over the panel.
    EXPECT_LT(panel->transform()->GetSiblingIndex(), popup->GetSiblingIndex());
}

TEST_F(LaptopScene, ATapOnALockedRowLandsOnItsLockAndSellsNothing) {
    // Set before loading so that the store starts at level 0, which leaves the dearer rows locked.
    Prefs::SetInt(XPManager::LevelKey, 0);
    LoadAndOpen();
    auto* cart = panel->GetComponent<ProductsHandler>();

    // The dearest products are at the bottom of the list: scroll there.
    panel->transform()->Find("Products")->gameObject()->GetComponent<ScrollView>()->SetVerticalNormalizedPosition(0.0f);
    // Lets the scroll take effect before the row's position on screen is read. Position 0 is the
    // bottom of the list and 1 the top.
    engine.Frame();
    ProductDetails* coat = RowOf(ProductType::GrayCoat);
    // A row that was already open would make the taps below prove nothing.
    ASSERT_TRUE(coat->lockObj->activeSelf());
    Tap(coat->plus->gameObject());
    Tap(coat->addToCart->gameObject());
    // A row starts at an amount of 1, so the tap on plus did not get through.
    EXPECT_EQ(coat->myProductAmount.totalAmount, 1);
    EXPECT_TRUE(cart->productAmounts.empty());

    // The same taps on an open row order.
    panel->transform()->Find("Products")->gameObject()->GetComponent<ScrollView>()->SetVerticalNormalizedPosition(1.0f);
    engine.Frame();
    ProductDetails* flour = RowOf(ProductType::Flour);
    ASSERT_FALSE(flour->lockObj->activeSelf());
    Tap(flour->plus->gameObject());
    Tap(flour->addToCart->gameObject());
    ASSERT_EQ(cart->productAmounts.size(), 1u);
    // The amount went from 1 to 2 with plus, and one tap on add made a single cart line holding
    // both.
    EXPECT_EQ(cart->productAmounts[0].totalAmount, 2);
}

} // namespace
