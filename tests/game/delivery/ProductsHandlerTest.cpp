#include "tests/game/delivery/LaptopTestSupport.hpp"

#include "engine/platform/ArabicShaper.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "tests/support/CaseName.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace laptop_test;

namespace {

const ProductAmounts Flour = CatalogueEntry(ProductType::Flour, "Flour", 30.0f, 2.5f, 20.0f, 5);
const ProductAmounts Oil = CatalogueEntry(ProductType::Oil, "Oil", 42.0f, 3.5f, 20.0f, 5);
const ProductAmounts Coat = CatalogueEntry(ProductType::GrayCoat, "Gray Coat", 40.0f, 20.0f, 110.0f, 23);

// Adds two readers to the laptop fixture, so that tests can compare what was stored and logged
// with what the cart holds in memory.
class Cart : public Laptop {
protected:
    // Decodes the preferences afresh on each call and gives an empty list when nothing was saved,
    // so a result here proves that the lines were written and not just handed over.
    std::vector<ProductAmounts> Saved() { return LoadRecordListOr<ProductAmounts>(SharedPref::PendingDeliveries, {}); }

    // Keeps the order of logging and any repeats, both of which the event test depends on.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const AnalyticsEvent& e : analytics.events()) names.push_back(e.name);
        return names;
    }
};

TEST_F(Cart, TotalsShowOneLeadingZeroBelowADollarAndNoneAbove) {
    EXPECT_EQ(cart->totalCartPrice->text, "$0.00"); // cleared when first active
    EXPECT_EQ(cart->totalProducts->text, "0");
    EXPECT_FALSE(buy->interactable);

    // Both Calculate methods add their argument to the running total and refresh the text: 0.5 and
    // then 12 show $12.50, and 3 and then 4 show 7.
    cart->CalculateTotalPrice(0.5f);
    EXPECT_EQ(cart->totalCartPrice->text, "$0.50");
    EXPECT_TRUE(buy->interactable);
    cart->CalculateTotalPrice(12.0f);
    EXPECT_EQ(cart->totalCartPrice->text, "$12.50");
    cart->CalculateTotalAmount(3);
    cart->CalculateTotalAmount(4);
    EXPECT_EQ(cart->totalProducts->text, "7");

    cart->productAmounts.push_back(Flour);
    cart->ClearAll();
    EXPECT_EQ(cart->totalCartPrice->text, "$0.00");
    EXPECT_EQ(cart->totalProducts->text, "0");
    EXPECT_FLOAT_EQ(cart->productTotalPrice, 0.0f);
    EXPECT_EQ(cart->productTotalAmount, 0);
    EXPECT_TRUE(cart->productAmounts.empty());
    EXPECT_FALSE(buy->interactable);
}

// One purchase attempt: the cash before it, the lines in the cart and the result expected.
struct CashCase {
    const char* what;
    std::optional<float> savedCash; ///< none: a new player
    std::vector<int> flourBoxes;    ///< one cart line each, $30 a box
    bool bought;
    float cashAfter;
};

void PrintTo(const CashCase& c, std::ostream* os) { *os << c.what; }

class CartCash : public Cart, public testing::WithParamInterface<CashCase> {};

TEST_P(CartCash, BuysWhenTheTotalIsAtMostTheCash) {
    const CashCase& c = GetParam();
    // A new player's key is left unset instead of being written as 100, so the cart has to supply
    // the starting cash itself.
    if (c.savedCash) Prefs::SetFloat(SharedPref::Cash, *c.savedCash);
    ProductDetails* row = Row(Flour);
    for (int boxes : c.flourBoxes) Add(row, boxes);
    cart->BuyAll();

    // The fallback of 100 matters for the new player who is refused: no cash was written, so the
    // key is still missing.
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash, 100.0f), c.cashAfter) << c.what;
    EXPECT_EQ(Prefs::GetInt(SharedPref::LaptopTut, 0), c.bought ? 1 : 0) << c.what;
    EXPECT_EQ(Saved().size(), c.bought ? c.flourBoxes.size() : 0u) << c.what;
    // The cart is emptied only by a purchase; a refused order keeps its lines so that the player
    // can try again.
    EXPECT_EQ(cart->productAmounts.size(), c.bought ? 0u : c.flourBoxes.size()) << c.what;
    EXPECT_EQ(popup->activeSelf(), !c.bought) << c.what;
    EXPECT_EQ(bankClicks, c.bought ? 0 : 1) << c.what;
    EXPECT_FLOAT_EQ(controls->alpha, 1.0f) << c.what; // the controls show again either way
}

INSTANTIATE_TEST_SUITE_P(
    Cash, CartCash,
    testing::Values(CashCase{"a new player's 100 buys three boxes", std::nullopt, {3}, true, 10.0f},
                    CashCase{"a new player cannot go past 100", std::nullopt, {3, 1}, false, 100.0f},
                    CashCase{"exactly the cash leaves exactly 0", 90.0f, {2, 1}, true, 0.0f},
                    CashCase{"a cent short buys nothing", 89.99f, {3}, false, 89.99f},
                    CashCase{"no cash at all", 0.0f, {1}, false, 0.0f}),
    [](const testing::TestParamInfo<CashCase>& param) { return test::CaseName(param.param.what); });

TEST_F(Cart, ACartEqualToTheCashAsShownIsBoughtThoughItsFloatsSumAHairAbove) {
    // Ten lines of 0.1 sum to 1.0000001 in floats; the player sees $1.00 against $1.00.
    Prefs::SetFloat(SharedPref::Cash, 1.0f);
    for (int i = 0; i < 10; ++i) {
        ProductAmounts line = Flour;
        line.totalAmount = 1;
        // Lines and price are entered directly, because adding through a row would raise the total
        // by 30 for each line instead of 0.1.
        cart->productAmounts.push_back(line);
        cart->CalculateTotalPrice(0.1f);
    }
    // Guards the premise: if the sum did not come out above 1, the purchase below would prove
    // nothing about rounding.
    ASSERT_GT(cart->productTotalPrice, 1.0f);
    cart->BuyAll();
    EXPECT_EQ(Prefs::GetFloat(SharedPref::Cash), 0.0f); // not -0.0000001, which would show as "-.00"
    EXPECT_EQ(Saved().size(), 10u);
}

TEST_F(Cart, BuyingHandsTheLinesInOrderToThePendingDeliveriesAndSavesThem) {
    Prefs::SetFloat(SharedPref::Cash, 500.0f);
    ProductDetails* flour = Row(Flour);
    ProductDetails* oil = Row(Oil);
    Add(flour, 1);
    Add(oil, 1);
    cart->BuyAll();

    ASSERT_EQ(pending->productAmounts.size(), 2u);
    EXPECT_EQ(pending->productAmounts[0].myProductType, ProductType::Flour);
    EXPECT_EQ(pending->productAmounts[1].myProductType, ProductType::Oil);
    // Oil was the second line in the cart, so its position is 1.
    EXPECT_EQ(pending->productAmounts[1].deliveryNum, 1);
    const std::vector<ProductAmounts> saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], pending->productAmounts[0]);
    EXPECT_EQ(saved[1], pending->productAmounts[1]);
    // One box of flour at 30 and one of oil at 42 come off the 500, which leaves 428.
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash), 428.0f);
    EXPECT_EQ(cart->totalCartPrice->text, "$0.00");
    EXPECT_FALSE(buy->interactable);

    // A later order goes after the lines already waiting, and its positions start again at 0.
    Add(oil, 1);
    cart->BuyAll();
    ASSERT_EQ(Saved().size(), 3u);
    EXPECT_EQ(Saved()[2].myProductType, ProductType::Oil);
    EXPECT_EQ(Saved()[2].deliveryNum, 0);
}

TEST_F(Cart, EventsAreLoggedPerLineInCartOrderEvenWhenCashIsShort) {
    Prefs::SetFloat(SharedPref::Cash, 5.0f);
    // The gray coat is added twice with flour in between, so events that were merged by type or
    // sorted would not match the list below. The lines cost 40 + 60 + 40 = 140 against 5 in cash.
    Add(Row(Coat), 1);
    Add(Row(Flour), 2);
    Add(Row(Coat), 1);
    cart->BuyAll();
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"Buyproduct_button", "Buyed_Product_typeGrayCoat",
                                                      "Buyed_Product_typeFlour", "Buyed_Product_typeGrayCoat"}));
    EXPECT_TRUE(analytics.Contains("Buyproduct_button", "AddTO_Cart_ProdcutDetails", "Clicked"));
    EXPECT_TRUE(analytics.Contains("Buyed_Product_typeFlour", "_ProductsHandler", "Clicked"));
    // Short: nothing changed but the popup and the bank.
    EXPECT_EQ(cart->productAmounts.size(), 3u);
    EXPECT_EQ(cart->totalCartPrice->text, "$140.00");
    // The keys must be missing altogether, since a refused order may not even write an empty list
    // or a zero.
    EXPECT_FALSE(Prefs::HasKey(SharedPref::PendingDeliveries));
    EXPECT_FALSE(Prefs::HasKey(SharedPref::LaptopTut));
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash), 5.0f);
}

TEST_F(Cart, LinesAreShownByTheirCatalogueNamesInTheSavedLanguage) {
    auto* catalogue = GameObject::Create("AllProducts")->AddComponent<AllProducts>();
    catalogue->allProducts = {Flour, Oil};
    cart->cartLinesTxt = GameObject::Create("Lines", panel->transform())->AddComponent<Text>();
    Add(Row(Flour), 2);
    Add(Row(Oil), 1);
    EXPECT_EQ(cart->cartLinesTxt->text, "2 x Flour   1 x Oil");

    Prefs::SetInt(SharedPref::myLanguage, 2);
    Add(Row(Coat), 1); // no catalogue entry: its type's name
    EXPECT_EQ(cart->cartLinesTxt->text, "2 x Farinha   1 x Óleo   1 x GrayCoat");
    Prefs::SetInt(SharedPref::myLanguage, 1);
    cart->CalculateTotalAmount(0);
    // The times sign, not a Latin x: between Arabic words the x would take the number with it to
    // the far end, and the line would read "x 2 flour".
    EXPECT_EQ(cart->cartLinesTxt->text,
              ArabicShaper::Shape("2 × " + std::string(LocalizationManager::StoredArabic("Flour")) + "   1 × " +
                                  std::string(LocalizationManager::StoredArabic("Oil")) + "   1 × GrayCoat"));
    EXPECT_TRUE(cart->cartLinesTxt->text.ends_with("\u0662")) << "read from the right, the first line starts with its 2";
    cart->ClearAll();
    EXPECT_EQ(cart->cartLinesTxt->text, "");
}

TEST_F(Cart, AnEmptyCartIsNeitherBoughtNorCountedAsTheFirstOrder) {
    cart->BuyAll();
    EXPECT_TRUE(analytics.events().empty());
    EXPECT_FALSE(Prefs::HasKey(SharedPref::LaptopTut));
    EXPECT_FALSE(Prefs::HasKey(SharedPref::PendingDeliveries));
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(Cart, WithNowhereToSendTheGoodsNothingIsPaid) {
    cart->pendingDelivery = nullptr;
    // The box costs 30 and a new player has 100, so the missing deliveries are the only reason to
    // refuse.
    Add(Row(Flour), 1);
    cart->BuyAll();
    EXPECT_FALSE(Prefs::HasKey(SharedPref::Cash));
    EXPECT_FALSE(Prefs::HasKey(SharedPref::LaptopTut));
    EXPECT_EQ(cart->productAmounts.size(), 1u);
    EXPECT_TRUE(log.Contains("The laptop has no pending deliveries to send the order to; nothing was bought."));
}

TEST_F(Cart, AnOrderPastTheLinesThatMayWaitIsNotBoughtAndNothingIsPaid) {
    Prefs::SetFloat(SharedPref::Cash, 500.0f);
    pending->productAmounts.assign(game::SavedRanges::PendingLines - 1, Flour);
    ProductDetails* flour = Row(Flour);
    Add(flour, 1);
    Add(flour, 1);
    cart->BuyAll();
    EXPECT_EQ(pending->productAmounts.size(), game::SavedRanges::PendingLines - 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash), 500.0f);
    EXPECT_EQ(cart->productAmounts.size(), 2u) << "the cart is kept";
    EXPECT_TRUE(log.ContainsFragment("lines are not bought", LogLevel::Warning));

    // One line fits.
    cart->ClearAll();
    Add(flour, 1);
    cart->BuyAll();
    EXPECT_EQ(pending->productAmounts.size(), game::SavedRanges::PendingLines);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(SharedPref::Cash), 470.0f);
}

TEST_F(Cart, BuyingWorksWithNoHudInTheScene) {
    // The HUD object is destroyed and a frame run before buying, so BuyAll meets a scene without a
    // UIHandler on the path where cash is short.
    Destroy(UIHandler::Instance()->gameObject());
    engine.Frame();
    Prefs::SetFloat(SharedPref::Cash, 1.0f);
    Add(Row(Flour), 1);
    cart->BuyAll(); // short of cash: the bank is still clicked
    EXPECT_EQ(bankClicks, 1);
}

} // namespace
