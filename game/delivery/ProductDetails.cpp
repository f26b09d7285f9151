/*
 * Lets the player choose a box count for one product and turns it into a cart line. The count
 * lives in the row's own catalogue entry, so the buttons change it there and the labels are
 * rewritten from it. Adding copies the entry into a new line, updates the cart's totals and puts
 * the row back to one box. The input methods check the saved level again themselves, so they
 * refuse a locked row whatever state its buttons are in.
 */
#include "game/delivery/ProductDetails.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/MoneyFormat.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/ProductsHandler.hpp"
#include "game/localisation/LocalizationManager.hpp"
#include "game/progression/XPManager.hpp"

#include <string>

namespace game {

namespace {

void Show(const engine::Ref<engine::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

} // namespace

void ProductDetails::OnEnable() {
    const bool locked = IsLocked();
    if (lockObj) lockObj->SetActive(locked);
    // The overlay covers the row; the buttons are switched off as well, so a locked row never sells.
    for (const auto* button : {&plus, &minus, &addToCart})
        if (*button) (*button)->interactable = !locked;
    ResetAll();
}

bool ProductDetails::IsLocked() const {
    // Levels are stored from 0 but shown from 1. With myOpening 4, a stored 3 is locked and the
    // text names level 5; a stored 4 unlocks the row. A myOpening of 0 is open from the first
    // start.
    return engine::Prefs::GetInt(XPManager::LevelKey, 0) < myOpening;
}

bool ProductDetails::RefusedWhileLocked(const char* what) const {
    if (!IsLocked()) return false;
    engine::Log::Warning(myProductAmount.name + " is locked until store level " + std::to_string(myOpening + 1) +
                         "; " + what + " is ignored.");
    return true;
}

void ProductDetails::Plus() {
    if (RefusedWhileLocked("plus")) return;
    // Stops at the limit: a count of 9 passes and becomes 10, a count of 10 is refused.
    if (myProductAmount.totalAmount > MaxBoxes - 1) return;
    ++myProductAmount.totalAmount;
    ShowCount();
}

void ProductDetails::Minus() {
    if (RefusedWhileLocked("minus")) return;
    if (myProductAmount.totalAmount <= 0) return;
    --myProductAmount.totalAmount;
    ShowCount();
}

void ProductDetails::AddToCart() {
    if (RefusedWhileLocked("adding to the cart")) return;
    const std::int32_t boxes = myProductAmount.totalAmount;
    // Minus can bring the count down to 0, so this is a normal case and adds no empty line.
    if (boxes <= 0) return;
    if (!productsHandler) {
        engine::Log::Error(myProductAmount.name + ": the row has no cart; nothing was added.");
        return;
    }

    ProductAmounts line;
    line.totalAmount = boxes;
    line.myProductType = myProductAmount.myProductType;
    line.myPrice = myProductAmount.myPrice;
    line.myItemPrice = myProductAmount.myItemPrice;
    line.light = myProductAmount.light;
    // The time grows with the order while the prices stay per box: 3 boxes of a product with time
    // 60 make one line of 180.
    line.deliveryTime = myProductAmount.deliveryTime * static_cast<float>(boxes);
    // Taken before the append, so it is the line's own index in the cart: 0 for the first line.
    line.deliveryNum = static_cast<std::int32_t>(productsHandler->productAmounts.size());
    // The line must be in the cart before CalculateTotalAmount runs, because that call redraws the
    // cart's text from this list.
    productsHandler->productAmounts.push_back(line);

    productsHandler->CalculateTotalPrice(myProductAmount.myPrice * static_cast<float>(boxes));
    productsHandler->CalculateTotalAmount(boxes);
    if (engine::Prefs::GetInt(SharedPref::LaptopTut, 0) != 1 && tut) tut->SetActive(true);
    ResetAll();
}

void ProductDetails::ResetAll() {
    // Overwrites any count in the entry, so the total price below can be the price of a single
    // box.
    myProductAmount.totalAmount = 1;
    Show(amount, "1");
    Show(totalPrice, "$" + MoneyFormat::General(myProductAmount.myPrice));
    Show(unitPrice, "$" + MoneyFormat::General(myProductAmount.myItemPrice));

    engine::Text* lockText = nullptr;
    if (lockObj && !lockObj->transform()->children().empty())
        lockText = lockObj->transform()->children().front()->gameObject()->GetComponent<engine::Text>();
    const std::string level = std::to_string(myOpening + 1);
    std::string name, lock;
    switch (engine::Prefs::GetInt(SharedPref::myLanguage, 0)) {
    case 0:
        name = LocalizationManager::GetEnglishTranslation(myProductAmount.name);
        lock = "Unlock at store level" + level;
        break;
    case 1:
        name = LocalizationManager::GetArabicTranslation(myProductAmount.name);
        // Shaped with the level, so the level reads at the end of the right-to-left line (shaping
        // the phrase alone and appending the level would show it first).
        lock = engine::ArabicShaper::Shape("فتح عند مستوى المتجر" + level);
        break;
    case 2:
        name = LocalizationManager::GetPortugueseTranslation(myProductAmount.name);
        lock = "Desbloqueie no nível " + level + " da loja.";
        break;
    default: return; // an unknown language leaves the name and the lock text as they are
    }
    Show(productName, name);
    if (lockText) lockText->text = lock;
}

void ProductDetails::ShowCount() {
    Show(amount, std::to_string(myProductAmount.totalAmount));
    Show(totalPrice,
         "$" + MoneyFormat::General(myProductAmount.myPrice * static_cast<float>(myProductAmount.totalAmount)));
}

} // namespace game
