#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Outline.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/Product.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PlayerHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/InstructionHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceTagSetter.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;
using game::ProductAmounts;
using game::ProductType;
using game::SaveCodec;
using game::Shelf;
using game::ShelfHandler;
using game::ShelfItemPriceUIHandler;

namespace {

/// Milk: cost 2, market 3, highest market 5.
ProductAmounts Milk() {
    ProductAmounts p;
    p.name = "Milk";
    p.myProductType = ProductType::Milk;
    p.myItemPrice = 2.0f;
    // Differs from myItemPrice, so a cost label or slider minimum taken from this field would show
    // 24 instead of 2.
    p.myPrice = 24.0f;
    p.marketPrice = 3.0f;
    p.maxMarketPrice = 5.0f;
    return p;
}

/// One unit "Shelf1" with a shelf "Rack1" of three milk items at `price`, its tag, the price
/// panel wired as the store wires it, and the HUD's popup and bank.
class PricePanel : public ::testing::Test {
protected:
    // Declared before engine, so prefs and log are constructed first and destroyed after it.
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    ShelfHandler* rack = nullptr;
    GameObject* tag = nullptr;
    ShelfItemPriceUIHandler* panel = nullptr;
    Slider* slider = nullptr;
    Text* cost = nullptr;
    Text* current = nullptr;
    Text* market = nullptr;
    Text* profit = nullptr;
    Text* lighting = nullptr;
    Text* doneTxt = nullptr;
    Image* image = nullptr;
    Button* hand = nullptr;
    Button* bank = nullptr;
    GameObject* notEnough = nullptr;
    GameObject* done = nullptr;
    FirstPersonController* fpc = nullptr;
    game::PlayerHandler* player = nullptr;
    // Collects the items of all shelves built so far; after a second BuildShelf it holds six,
    // while rack points at the newest shelf.
    std::vector<game::Product*> items;
    int bankClicks = 0;
    // Owned by the fixture; the catalogue entry receives just the raw address, so the sprite has
    // to stay alive while the panel can show it.
    std::unique_ptr<Sprite> sprite = std::make_unique<Sprite>();
    Text* bannerText = nullptr;

    void SetUp() override {
        auto* catalogue = GameObject::Create("AllProducts")->AddComponent<game::AllProducts>();
        ProductAmounts entry = Milk();
        sprite->name = "Milk";
        // Has to be set before push_back, which copies the entry. The shelf's own product comes
        // from a plain Milk() without a sprite, so the image a test sees has to come from this
        // catalogue entry.
        entry.mySprite = sprite.get();
        catalogue->allProducts.push_back(entry);

        GameObject* hud = GameObject::Create("HUD");
        hand = GameObject::Create("Hand", hud->transform())->AddComponent<Button>();
        hand->gameObject()->SetActive(false);
        bank = GameObject::Create("Bank", hud->transform())->AddComponent<Button>();
        bank->onClick.AddPersistentListener([this] { ++bankClicks; });
        notEnough = GameObject::Create("NotEnough", hud->transform());
        notEnough->SetActive(false);
        done = GameObject::Create("Done", hud->transform());
        done->SetActive(false);
        GameObject* panelObject = GameObject::Create("Price Panel", hud->transform());
        // Switched off before the handler is added, so the handler first becomes active when a
        // test opens the panel.
        panelObject->SetActive(false);
        panel = panelObject->AddComponent<ShelfItemPriceUIHandler>();
        auto text = [&](const char* name) { return GameObject::Create(name, panelObject->transform())->AddComponent<Text>(); };
        cost = text("Cost");
        current = text("Current");
        market = text("Market");
        profit = text("Profit");
        lighting = text("Light");
        panel->cost = cost;
        panel->currentPrice = current;
        panel->marketPrice = market;
        panel->profit = profit;
        panel->lighting = lighting;
        panel->productName = text("Name");
        image = GameObject::Create("Image", panelObject->transform())->AddComponent<Image>();
        panel->itemImg = image;
        slider = GameObject::Create("Slider", panelObject->transform())->AddComponent<Slider>();
        panel->priceSlider = slider;
        panel->bank = bank;
        panel->priceDone = done;
        doneTxt = GameObject::Create("DoneText", done->transform())->AddComponent<Text>();
        // A marker text: if it is still there after a boost, no message was written.
        doneTxt->text = "unchanged";
        panel->priceDoneTxt = doneTxt;
        panel->priceDoneItemImg = GameObject::Create("DoneImage", done->transform())->AddComponent<Image>();
        auto* ui = hud->AddComponent<game::UIHandler>();
        ui->interactHandBtn = hand;
        // The popup is wired to UIHandler and not to the panel, whereas the bank button is given
        // to the panel directly. The refusal tests therefore cover both routes.
        ui->notEnoughCash = notEnough;
        ui->shelfItemPriceUIHandler = panel;
        ui->priceUI = panelObject;

        GameObject* body = GameObject::Create("Player");
        fpc = body->AddComponent<FirstPersonController>();
        player = body->AddComponent<game::PlayerHandler>();
        // The same controller is kept in fpc, where tests read whether the player has been frozen
        // or released.
        player->fpc = fpc;
        auto* banner = GameObject::Create("InstructionHandler")->AddComponent<game::InstructionHandler>();
        bannerText = GameObject::Create("Banner", hud->transform())->AddComponent<Text>();
        banner->txt = bannerText;
        banner->cG = GameObject::Create("BannerGroup", hud->transform())->AddComponent<CanvasGroup>();
        tag = BuildShelf(2.0f);
    }

    // Builds a complete shelf and returns its tag without storing it, so a caller that wants Open
    // to use the new shelf must assign tag itself. It does replace rack and append to items.
    // Object names are fixed, so a second shelf has the same names as the first, and the save key
    // is made of those names.
    GameObject* BuildShelf(float price) {
        GameObject* unit = GameObject::Create("Shelf1");
        GameObject* racks = GameObject::Create("Racks", unit->transform());
        GameObject* shelfObject = GameObject::Create("Rack1", racks->transform());
        GameObject* tagObject = GameObject::Create("PriceTag", unit->transform());
        tagObject->AddComponent<Outline>()->SetEnabled(true); // the tutorial glow
        rack = shelfObject->AddComponent<ShelfHandler>();
        rack->priceTag = tagObject;
        rack->productPrice = GameObject::Create("Price", tagObject->transform())->AddComponent<WorldText>();
        rack->productName = GameObject::Create("Name", tagObject->transform())->AddComponent<WorldText>();
        rack->shelf.isOccupied = true;
        rack->shelf.product = Milk();
        rack->shelf.currentItemPrice = price;
        for (int i = 0; i < 3; ++i) {
            GameObject* slot = GameObject::Create("Slot" + std::to_string(i), shelfObject->transform());
            auto* item = GameObject::Create("Milk", slot->transform())->AddComponent<game::Product>();
            // Items carry their own copy of the price, which is why the tests check them
            // separately from the shelf.
            item->myCurrentPrice = price;
            items.push_back(item);
            rack->shelf.objectT.emplace_back(item->transform());
        }
        // Matches the three items added above; keep it in step with the loop count.
        rack->shelf.currentItemIndex = 3;
        tagObject->AddComponent<game::ShelfItemPriceTagSetter>()->shelfHandler = rack;
        unit->AddComponent<game::ShelfParentHandler>()->shelfHandlers.push_back(rack);
        return tagObject;
    }

    /// Opens the panel through the tag, as the hand button does.
    void Open() {
        tag->GetComponent<game::ShelfItemPriceTagSetter>()->Interact();
        // A failed ASSERT leaves this helper but not the test that called it, so later failures in
        // that test may just follow from this one.
        ASSERT_TRUE(hand->gameObject()->activeSelf());
        hand->onClick.Invoke();
        engine.Frame(); // the panel's first frame: it starts listening to the slider
    }

    // Reads the shelf back from the save. The key joins the rack's name, "ShelfData" and the
    // unit's name, so renaming objects in BuildShelf breaks it. A failed read gives a default
    // Shelf instead of dereferencing an empty result.
    Shelf Stored() {
        auto stored = SaveCodec::GetRecord("Rack1ShelfDataShelf1", Shelf{});
        return stored.ok() ? *stored.value : Shelf{};
    }
};

TEST_F(PricePanel, OpensOnAFreshShelfAtCostWithNoLightCost) {
    Open();
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_FALSE(fpc->canMove);
    EXPECT_FALSE(fpc->canRotate);
    EXPECT_FALSE(tag->GetComponent<Outline>()->enabled()); // the tutorial glow ends
    // The range runs from the item cost to the highest market price, and the slider starts at the
    // shelf's current price, here equal to the cost.
    EXPECT_FLOAT_EQ(slider->minValue(), 2.0f);
    EXPECT_FLOAT_EQ(slider->maxValue(), 5.0f);
    EXPECT_FLOAT_EQ(slider->value(), 2.0f);
    EXPECT_FLOAT_EQ(panel->currentProductMarketPrice, 3.0f);
    EXPECT_EQ(cost->text, "$02.00");
    EXPECT_EQ(current->text, "$02.00");
    EXPECT_EQ(market->text, "$03.00");
    // Price 2 less cost 2 leaves no profit.
    EXPECT_EQ(profit->text, "$00.00");
    EXPECT_EQ(lighting->text, "0");
    EXPECT_EQ(panel->lights, 0);
    // Fatal on purpose of the next line, which dereferences the sprite.
    ASSERT_NE(image->sprite.get(), nullptr);
    EXPECT_EQ(image->sprite->name, "Milk");
}

TEST_F(PricePanel, LightCostMovesOneStepPerChange) {
    Open();
    struct Step {
        float value;
        // The running total expected after the move, not the change it causes.
        int light;
    };
    // Up needs the next step reached; down needs a price a step below; at or under the
    // reference nothing moves, and a jump counts once.
    const std::vector<std::vector<Step>> runs = {
        {{3.39f, 0}, {3.45f, 1}, {3.85f, 2}, {3.50f, 2}, {3.20f, 1}, {3.10f, 0}},
        {{3.45f, 1}, {3.85f, 2}, {2.90f, 2}},
        {{5.00f, 1}},
        {{5.00f, 1}, {4.99f, 2}, {4.98f, 3}, {3.00f, 3}},
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        // Starts a run afresh: the count has to return to 0, since the second run ends at 2 and
        // the third expects 1 after a single move. Nothing is saved here, so the shelf price
        // passed in stays 2.
        panel->SetMe(rack->shelf.currentItemPrice, rack);
        for (const Step& step : runs[r]) {
            // In the first run 3.39 is still free and 3.45 costs one, so the first step lies
            // between them. In the last run 5.00, 4.99 and 4.98 add one each although the price
            // falls, because the count is still catching up with the price. Dropping to 2.90 or
            // 3.00, at or under the market price of 3, leaves the count as it was.
            slider->SetValue(step.value);
            EXPECT_EQ(panel->lights, step.light) << "run " << r << " at " << step.value;
            EXPECT_EQ(lighting->text, std::to_string(step.light)) << "run " << r << " at " << step.value;
        }
    }
}

TEST_F(PricePanel, SavePaysTheLightAndReachesTheShelfItsItemsAndTheStore) {
    Prefs::SetInt("Light", 10);
    Open();
    slider->SetValue(3.45f);
    slider->SetValue(3.85f);
    // Held to 5, this is the third counted move. The move down to 4.5 leaves the count at 3, so
    // saving takes 10 to 7.
    slider->SetValue(5.5f); // beyond the range: the top price
    slider->SetValue(4.5f);
    ASSERT_EQ(panel->lights, 3);
    panel->Save();
    EXPECT_EQ(Prefs::GetInt("Light"), 7);
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 4.5f);
    for (game::Product* item : items) EXPECT_FLOAT_EQ(item->myCurrentPrice, 4.5f);
    EXPECT_FLOAT_EQ(Stored().currentItemPrice, 4.5f);
    // The tag writes the price without padding, while the panel pads it to two digits before the
    // point.
    EXPECT_EQ(rack->productPrice->text, "$4.50");
    EXPECT_EQ(current->text, "$04.50");
    EXPECT_EQ(Prefs::GetInt("ShelfPriceSetTut"), 1);
    EXPECT_TRUE(fpc->canMove);
    EXPECT_TRUE(fpc->canRotate);
    EXPECT_TRUE(panel->gameObject()->activeSelf()); // closing is the scene's button
    EXPECT_FALSE(notEnough->activeSelf());

    // Pressed again at the same price: the light was paid once.
    panel->Save();
    EXPECT_EQ(Prefs::GetInt("Light"), 7);
}

// Covers rounding in both directions: 2.506 goes up to 2.51, where cutting off would give 2.50,
// and 2.994 goes down to 2.99. Both prices are under the market price, so no light is involved.
// The second save also shows that the panel can be used again without reopening.
TEST_F(PricePanel, SavedPricesAreWholeCents) {
    Open();
    slider->SetValue(2.506f);
    panel->Save();
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 2.51f);
    for (game::Product* item : items) EXPECT_FLOAT_EQ(item->myCurrentPrice, 2.51f);
    slider->SetValue(2.994f);
    panel->Save();
    EXPECT_FLOAT_EQ(Stored().currentItemPrice, 2.99f);
}

// The cost of 2 exceeds the 1 light held, so Save has to refuse before it writes anything. It then
// closes the panel, shows the popup, presses the bank button itself and releases the player.
TEST_F(PricePanel, SaveWithTooLittleLightChangesNothing) {
    Prefs::SetInt("Light", 1);
    Open();
    slider->SetValue(3.45f);
    slider->SetValue(3.85f);
    ASSERT_EQ(panel->lights, 2);
    panel->Save();
    EXPECT_EQ(Prefs::GetInt("Light"), 1);
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 2.0f);
    for (game::Product* item : items) EXPECT_FLOAT_EQ(item->myCurrentPrice, 2.0f);
    // Checks that the key is absent, which also catches a save that wrote the old price back.
    EXPECT_FALSE(Prefs::HasKey("Rack1ShelfDataShelf1"));
    EXPECT_FALSE(Prefs::HasKey("ShelfPriceSetTut"));
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(notEnough->activeSelf());
    EXPECT_EQ(bankClicks, 1);
    EXPECT_TRUE(fpc->canMove);
    EXPECT_TRUE(fpc->canRotate);
}

TEST_F(PricePanel, BoostSetsTheTopPriceForOneBooster) {
    Open();
    panel->Boost();
    // The test sets no amount, so this relies on a starting stock of 3, less the one spent.
    EXPECT_EQ(Prefs::GetInt("BoosterAmount"), 2);
    EXPECT_EQ(Prefs::GetInt("Light"), 50);
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 5.0f);
    for (game::Product* item : items) EXPECT_FLOAT_EQ(item->myCurrentPrice, 5.0f);
    EXPECT_FLOAT_EQ(Stored().currentItemPrice, 5.0f);
    EXPECT_TRUE(done->activeSelf());
    // The message drops trailing zeros, giving $5 here and $12.5 in the language test, unlike the
    // two decimals on the tag and panel.
    EXPECT_EQ(doneTxt->text, "Great!\nNow Milk's price is $5");
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ(Prefs::GetInt("ShelfPriceSetTut"), 1);
    EXPECT_TRUE(fpc->canMove);
}

TEST_F(PricePanel, BoostMessageFollowsTheLanguage) {
    rack->shelf.product.maxMarketPrice = 12.5f;
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Great!\nNow Milk's price is $12.5"},
        // One sentence with the product's own name in it, shaped whole.
        {1, ArabicShaper::Shape("عظيم!\nالآن سعر حليب هو $12.5")},
        {2, "Ótimo!\nAgora o preço de Leite é $12.5"},
        {7, "unchanged"},
    };
    Prefs::SetInt("BoosterAmount", 10);
    for (const auto& [language, expected] : cases) {
        Prefs::SetInt("myLanguage", language);
        doneTxt->text = "unchanged";
        Open();
        panel->Boost();
        EXPECT_EQ(doneTxt->text, expected) << "language " << language;
    }
    EXPECT_EQ(Prefs::GetInt("BoosterAmount"), 6);
}

TEST_F(PricePanel, BoostWithoutBoostersChangesNothing) {
    // Set explicitly, because the starting stock is not zero.
    Prefs::SetInt("BoosterAmount", 0);
    Open();
    panel->Boost();
    EXPECT_EQ(Prefs::GetInt("BoosterAmount"), 0);
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 2.0f);
    EXPECT_FALSE(Prefs::HasKey("Rack1ShelfDataShelf1"));
    EXPECT_FALSE(done->activeSelf());
    EXPECT_TRUE(notEnough->activeSelf());
    EXPECT_EQ(bankClicks, 1);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(fpc->canMove);
}

// With 1 light against a cost of 2, Save would refuse, but Boost goes ahead and stops the balance
// at 0 instead of -1.
TEST_F(PricePanel, BoostNeverTakesTheLightBelowZero) {
    Prefs::SetInt("Light", 1);
    Open();
    slider->SetValue(3.45f);
    slider->SetValue(3.85f);
    ASSERT_EQ(panel->lights, 2);
    panel->Boost();
    EXPECT_EQ(Prefs::GetInt("Light"), 0);
    EXPECT_FLOAT_EQ(rack->shelf.currentItemPrice, 5.0f);
}

TEST_F(PricePanel, ReopeningOnACheaperShelfCountsNoLightForTheSliderCatchingUp) {
    Open();
    slider->SetValue(5.0f);
    panel->Close();
    EXPECT_TRUE(fpc->canMove);
    // Another shelf whose whole range is below where the slider was left.
    GameObject* cheapTag = BuildShelf(1.0f);
    rack->shelf.product.myItemPrice = 1.0f;
    rack->shelf.product.marketPrice = 1.5f;
    // The slider was left at 5, above this maximum, so it has to move when the panel reopens. The
    // handler is already listening by then, and even 2.5 is above the market price of 1.5, so that
    // move could be counted as light if the count were not kept at 0.
    rack->shelf.product.maxMarketPrice = 2.5f;
    tag = cheapTag;
    Open();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(panel->lights, 0);
    EXPECT_EQ(lighting->text, "0");
}

// Calls Interact directly rather than Open, because Open requires the hand button to appear, and a
// held box prevents that.
TEST_F(PricePanel, TagOffersNothingButTheBannerWhileABoxIsHeld) {
    GameObject* boxObject = GameObject::Create("Box");
    player->currentDeliveryBox = boxObject->AddComponent<game::DeliveryBox>();
    // BuildShelf leaves the glow on; turning it off first lets the check below show that Interact
    // does not light it again.
    tag->GetComponent<Outline>()->SetEnabled(false);
    tag->GetComponent<game::ShelfItemPriceTagSetter>()->Interact();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    EXPECT_FALSE(tag->GetComponent<Outline>()->enabled());
    EXPECT_EQ(bannerText->text, "Set item price.");
}

} // namespace
