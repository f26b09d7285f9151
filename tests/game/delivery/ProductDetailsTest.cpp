#include "tests/game/delivery/LaptopTestSupport.hpp"

#include "engine/platform/ArabicShaper.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "game/progression/XPManager.hpp"

#include <ostream>
#include <string>
#include <vector>

using namespace laptop_test;

namespace {

// After type and name come the price of a box, the price of a single item, the delivery time of
// one box and the light value: Flour costs 30 a box and 2.5 an item, and a box takes 20.
const ProductAmounts Flour = CatalogueEntry(ProductType::Flour, "Flour", 30.0f, 2.5f, 20.0f, 5);
const ProductAmounts Bread = CatalogueEntry(ProductType::SlicedBread, "Sliced Bread", 12.0f, 7.5f, 20.0f, 4);
const ProductAmounts Coffee = CatalogueEntry(ProductType::Coffee, "Coffee", 72.0f, 6.0f, 40.0f, 9);

using ProductRow = Laptop;

TEST_F(ProductRow, OpensAtOneBoxWithPricesInTheGeneralFormat) {
    ProductDetails* row = Row(Bread);
    EXPECT_EQ(row->myProductAmount.totalAmount, 1);
    EXPECT_EQ(row->amount->text, "1");
    EXPECT_EQ(row->totalPrice->text, "$12"); // no fixed decimals
    EXPECT_EQ(row->unitPrice->text, "$7.5");
    EXPECT_EQ(row->productName->text, "Sliced Bread");

    // Shown again, a row chosen up to 4 is back at one box.
    Add(row, 4);
    // Adding has already put the row back to one box, so this press takes it to 2 and gives the
    // hide and show below something to undo.
    row->Plus();
    row->gameObject()->SetActive(false);
    row->gameObject()->SetActive(true);
    EXPECT_EQ(row->myProductAmount.totalAmount, 1);
    EXPECT_EQ(row->totalPrice->text, "$12");
}

TEST_F(ProductRow, PlusStopsAtTenAndMinusAtZero) {
    ProductDetails* row = Row(Flour);
    // The row starts at 1, so nine presses reach 10 and the other six must change nothing. On the
    // way down ten presses reach 0 and the last five are ignored.
    for (int i = 0; i < 15; ++i) row->Plus();
    EXPECT_EQ(row->myProductAmount.totalAmount, 10);
    EXPECT_EQ(row->amount->text, "10");
    EXPECT_EQ(row->totalPrice->text, "$300");
    for (int i = 0; i < 15; ++i) row->Minus();
    EXPECT_EQ(row->myProductAmount.totalAmount, 0);
    EXPECT_EQ(row->amount->text, "0");
    EXPECT_EQ(row->totalPrice->text, "$0");

    row->AddToCart(); // zero boxes add nothing
    EXPECT_TRUE(cart->productAmounts.empty());
    EXPECT_FALSE(buy->interactable);
    EXPECT_EQ(row->amount->text, "0"); // and the row is not reset
}

TEST_F(ProductRow, ThreeBoxesOfTwentyTicksMakeALineOfSixty) {
    ProductDetails* row = Row(Flour);
    Add(row, 3);
    ASSERT_EQ(cart->productAmounts.size(), 1u);
    const ProductAmounts& line = cart->productAmounts[0];
    EXPECT_EQ(line.totalAmount, 3);
    // The line's time grows with its boxes, 3 x 20 = 60, while the box price, the item price and
    // the light value are carried over for a single box.
    EXPECT_FLOAT_EQ(line.deliveryTime, 60.0f);
    EXPECT_EQ(line.myProductType, ProductType::Flour);
    EXPECT_FLOAT_EQ(line.myPrice, 30.0f);
    EXPECT_FLOAT_EQ(line.myItemPrice, 2.5f);
    EXPECT_EQ(line.light, 5);
    EXPECT_EQ(line.deliveryNum, 0);
    // An order line is shown through the catalogue, so it carries neither names nor market prices.
    EXPECT_TRUE(line.name.empty());
    EXPECT_TRUE(line.arabicName.empty());
    EXPECT_FLOAT_EQ(line.marketPrice, 0.0f);
    EXPECT_FLOAT_EQ(line.maxMarketPrice, 0.0f);

    EXPECT_FLOAT_EQ(cart->productTotalPrice, 90.0f);
    EXPECT_EQ(cart->productTotalAmount, 3);
    EXPECT_EQ(cart->totalCartPrice->text, "$90.00");
    EXPECT_EQ(cart->totalProducts->text, "3");
    EXPECT_TRUE(buy->interactable);
    // The row goes back to one box; its own delivery time is the catalogue's.
    EXPECT_EQ(row->myProductAmount.totalAmount, 1);
    EXPECT_EQ(row->amount->text, "1");
    EXPECT_FLOAT_EQ(row->myProductAmount.deliveryTime, 20.0f);
}

TEST_F(ProductRow, LinesKeepTheirOrderAndPositionEvenForTheSameProduct) {
    ProductDetails* flour = Row(Flour);
    ProductDetails* bread = Row(Bread);
    Add(flour, 2);
    Add(bread, 1);
    Add(flour, 5);
    ASSERT_EQ(cart->productAmounts.size(), 3u);
    // Two orders of flour stay separate lines instead of being merged into one of seven boxes, and
    // deliveryNum is the line's index in the cart.
    const std::vector<std::pair<ProductType, int>> expected{
        {ProductType::Flour, 2}, {ProductType::SlicedBread, 1}, {ProductType::Flour, 5}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cart->productAmounts[i].myProductType, expected[i].first) << i;
        EXPECT_EQ(cart->productAmounts[i].totalAmount, expected[i].second) << i;
        EXPECT_EQ(cart->productAmounts[i].deliveryNum, static_cast<int>(i)) << i;
    }
    EXPECT_EQ(cart->totalProducts->text, "8");
    // Seven boxes of flour at 30 and one of bread at 12 make 222.
    EXPECT_EQ(cart->totalCartPrice->text, "$222.00");
}

TEST_F(ProductRow, TheBuyHintShowsOnlyUntilTheFirstPaidOrder) {
    ProductDetails* row = Row(Flour);
    row->AddToCart();
    EXPECT_TRUE(hint->activeSelf());

    // Hidden by hand, so that only the next add could bring the hint back, and with the setting at
    // 1 it must not.
    hint->SetActive(false);
    Prefs::SetInt(SharedPref::LaptopTut, 1);
    row->AddToCart();
    EXPECT_FALSE(hint->activeSelf());

    row->tut = nullptr; // a row without a hint adds all the same
    // With the setting back at 0 the hint would be due again, which makes this add meet the null
    // tut.
    Prefs::SetInt(SharedPref::LaptopTut, 0);
    row->AddToCart();
    EXPECT_EQ(cart->productAmounts.size(), 3u);
}

// A stored player level and whether a row that needs level 2 is locked at it.
struct LockCase {
    int playerLevel;
    bool locked;
};

// GoogleTest finds this overload by its argument's type and prints the level in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LockCase& c, std::ostream* os) { *os << "PlayerLevel " << c.playerLevel; }

class ProductRowLock : public Laptop, public testing::WithParamInterface<LockCase> {};

TEST_P(ProductRowLock, ARowOfLevelTwoOpensAtStoredLevelTwo) {
    Prefs::SetInt(XPManager::LevelKey, GetParam().playerLevel);
    ProductDetails* row = Row(Coffee, 2);
    EXPECT_EQ(row->IsLocked(), GetParam().locked);
    EXPECT_EQ(row->lockObj->activeSelf(), GetParam().locked);
    for (Button* b : {row->plus.get(), row->minus.get(), row->addToCart.get()})
        EXPECT_EQ(b->interactable, !GetParam().locked);
    // The text names the stored level plus one, so a requirement of 2 reads "level3", and it is
    // filled in whether or not the row is locked.
    EXPECT_EQ(LockText(row)->text, "Unlock at store level3");
}

INSTANTIATE_TEST_SUITE_P(Levels, ProductRowLock,
                         testing::Values(LockCase{0, true}, LockCase{1, true}, LockCase{2, false}, LockCase{3, false}),
                         [](const testing::TestParamInfo<LockCase>& param) {
                             return "PlayerLevel" + std::to_string(param.param.playerLevel);
                         });

// The methods are called directly because a disabled button stops only clicks; the row has to
// check the lock itself.
TEST_F(ProductRow, ALockedRowTakesNoInputEvenWhenCalledDirectly) {
    ProductDetails* row = Row(Coffee, 2);
    ASSERT_TRUE(row->lockObj->activeSelf());
    row->Plus();
    row->Plus();
    row->AddToCart();
    row->Minus();
    EXPECT_EQ(row->myProductAmount.totalAmount, 1);
    EXPECT_EQ(row->amount->text, "1");
    EXPECT_TRUE(cart->productAmounts.empty());
    EXPECT_FLOAT_EQ(cart->productTotalPrice, 0.0f);
    EXPECT_FALSE(buy->interactable);
    EXPECT_FALSE(hint->activeSelf());
    EXPECT_TRUE(log.Contains("Coffee is locked until store level 3; adding to the cart is ignored."));

    // Reaching the level while the laptop is open opens the row at once.
    Prefs::SetInt(XPManager::LevelKey, 2);
    // The row is neither shown again nor given a frame after the level changes, so AddToCart has
    // to read the stored level itself.
    row->AddToCart();
    EXPECT_EQ(cart->productAmounts.size(), 1u);
}

// A stored language number with the product name and the lock text the row must then show.
struct LanguageCase {
    int language;
    std::string name;
    std::string lock;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "myLanguage " << c.language; }

class ProductRowLanguage : public Laptop, public testing::WithParamInterface<LanguageCase> {};

TEST_P(ProductRowLanguage, NameAndLockTextFollowTheSavedLanguage) {
    Prefs::SetInt(SharedPref::myLanguage, GetParam().language);
    ProductDetails* row = Row(Bread, 2);
    EXPECT_EQ(row->productName->text, GetParam().name);
    EXPECT_EQ(LockText(row)->text, GetParam().lock);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ProductRowLanguage,
    testing::Values(LanguageCase{0, "Sliced Bread", "Unlock at store level3"},
                    LanguageCase{1, LocalizationManager::GetArabicTranslation("Sliced Bread"),
                                 ArabicShaper::Shape("فتح عند مستوى المتجر3")},
                    LanguageCase{2, "Pão Fatiado", "Desbloqueie no nível 3 da loja."},
                    // Any other language leaves both as the scene set them.
                    LanguageCase{5, "", ""}),
    [](const testing::TestParamInfo<LanguageCase>& param) { return "myLanguage" + std::to_string(param.param.language); });

TEST_F(ProductRow, TheArabicLockReadsTheLevelLastRightToLeft) {
    Prefs::SetInt(SharedPref::myLanguage, 1);
    const std::string lock = LockText(Row(Coffee, 2))->text;
    // Drawn left to right, the level (as an Arabic-Indic digit) is the leftmost glyph: the end of
    // the line for a right-to-left reader.
    EXPECT_EQ(lock.rfind("\u0663", 0), 0u) << lock;
    // The level is expected as U+0663, so a plain 3 left anywhere in the text means the digit was
    // not converted.
    EXPECT_EQ(lock.find('3'), std::string::npos);
}

TEST_F(ProductRow, ArabicNameIsShapedFromTheEnglishKeyNotTheRowsOwnArabicName) {
    Prefs::SetInt(SharedPref::myLanguage, 1);
    ProductDetails* row = Row(Bread);
    EXPECT_NE(row->productName->text, "(ar)");
    EXPECT_EQ(row->productName->text, ArabicShaper::Shape(LocalizationManager::StoredArabic("Sliced Bread")));
    // Shaping replaces letters with their joined forms, so text equal to the stored translation
    // would mean that the shaping step was skipped.
    EXPECT_NE(row->productName->text, std::string(LocalizationManager::StoredArabic("Sliced Bread")));
}

TEST_F(ProductRow, ARowWithoutACartAddsNothingAndSaysSo) {
    ProductDetails* row = Row(Flour);
    row->productsHandler = nullptr;
    // Raises the count to 2, so that a reset to one box after the failed add would be noticed.
    row->Plus();
    row->AddToCart();
    EXPECT_EQ(row->myProductAmount.totalAmount, 2); // kept for when it is wired
    EXPECT_TRUE(log.Contains("Flour: the row has no cart; nothing was added."));
}

} // namespace
