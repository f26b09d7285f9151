#include "game/delivery/ProductsHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/localisation/LocalizationManager.hpp"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr float StartingCash = 100.0f;

// Rounds to the nearest cent in double, which removes the tiny errors of float sums: 29.999998 and
// 30.0 both give 3000.
long long Cents(float dollars) { return std::llround(static_cast<double>(dollars) * 100.0); }

} // namespace

void ProductsHandler::Start() { ClearAll(); }

void ProductsHandler::CalculateTotalPrice(float Price) {
    if (buy) buy->interactable = true;
    productTotalPrice += Price;
    if (totalCartPrice)
        totalCartPrice->text = MoneyFormat::Dollars(productTotalPrice, productTotalPrice < 1.0f ? "#0.00" : "#.00");
}

void ProductsHandler::CalculateTotalAmount(int Amount) {
    productTotalAmount += Amount;
    if (totalProducts) totalProducts->text = std::to_string(productTotalAmount);
    // Reads the list itself, so the caller must have appended its line already.
    ShowLines();
}

void ProductsHandler::ShowLines() {
    if (!cartLinesTxt) return;
    const int language = engine::Prefs::GetInt(SharedPref::myLanguage, 0);
    std::string text;
    for (const ProductAmounts& line : productAmounts) {
        // A line carries no name: it is shown through the catalogue entry of its type.
        const ProductAmounts* entry = AllProducts::FindProduct(line.myProductType);
        std::string name = entry ? entry->name : std::string(ProductTypeName(line.myProductType));
        if (language == 1) {
            // Kept in logical order here; the whole line is shaped once below.
            if (const std::string_view arabic = LocalizationManager::StoredArabic(name); !arabic.empty()) name = arabic;
        } else {
            name = LocalizationManager::GetTranslation(name, language);
        }
        if (!text.empty()) text += "   ";
        // A Latin "x" would be read as a word of its own amid Arabic and take the number with it
        // to the line's far end; the times sign stays between them.
        text += std::to_string(line.totalAmount) + (language == 1 ? " × " : " x ") + name;
    }
    cartLinesTxt->text = language == 1 ? engine::ArabicShaper::Shape(text) : text;
}

void ProductsHandler::ClearAll() {
    if (buy) buy->interactable = false;
    productTotalPrice = 0.0f;
    productTotalAmount = 0;
    if (totalCartPrice) totalCartPrice->text = "$0.00";
    if (totalProducts) totalProducts->text = "0";
    // Comes before ShowLines, which would otherwise draw the old lines again.
    productAmounts.clear();
    ShowLines();
}

bool ProductsHandler::CanAfford(float total, float cash) { return Cents(total) <= Cents(cash); }

void ProductsHandler::BuyAll() {
    // An empty cart would mark the laptop stage done and pay nothing; buy is off then anyway.
    if (productAmounts.empty()) {
        engine::Log::Warning("The cart is empty; add a product before buying.");
        return;
    }
    engine::Analytics::LogEvent("Buyproduct_button", "AddTO_Cart_ProdcutDetails", "Clicked");
    for (const ProductAmounts& line : productAmounts)
        engine::Analytics::LogEvent("Buyed_Product_type" + std::string(ProductTypeName(line.myProductType)),
                                    "_ProductsHandler", "Clicked");

    const float cash = engine::Prefs::GetFloat(SharedPref::Cash, StartingCash);
    if (CanAfford(productTotalPrice, cash)) {
        if (!pendingDelivery) {
            // Paying with nowhere to send the goods would lose the money.
            engine::Log::Error("The laptop has no pending deliveries to send the order to; nothing was bought.");
            return;
        }
        const std::size_t waiting = pendingDelivery->productAmounts.size();
        if (waiting + productAmounts.size() > SavedRanges::PendingLines) {
            // The saved list is bounded; lines past it would be lost at the next start.
            engine::Log::Warning("The deliveries hold " + std::to_string(waiting) +
                                 " lines still to come or to unpack, and at most " +
                                 std::to_string(SavedRanges::PendingLines) + " may wait; the cart's " +
                                 std::to_string(productAmounts.size()) +
                                 " lines are not bought. Unpack some delivered boxes first.");
            if (engine::CanvasGroup* controls = UIHandler::ControlsCG()) controls->alpha = 1.0f;
            return;
        }
        engine::Prefs::SetInt(SharedPref::LaptopTut, 1);
        // The whole cash as shown: a total equal to it leaves exactly 0, never a hair below.
        const float left = Cents(productTotalPrice) == Cents(cash) ? 0.0f : cash - productTotalPrice;
        engine::Prefs::SetFloat(SharedPref::Cash, left);
        for (const ProductAmounts& line : productAmounts) pendingDelivery->productAmounts.push_back(line);
        pendingDelivery->Save();
        ClearAll();
    } else {
        if (bank) bank->onClick.Invoke();
        if (engine::GameObject* popup = UIHandler::NotEnoughCash()) popup->SetActive(true);
    }
    if (engine::CanvasGroup* controls = UIHandler::ControlsCG()) controls->alpha = 1.0f;
}

} // namespace game
