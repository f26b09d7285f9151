#include "game/scenes/store/Laptop.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/ProductDetails.hpp"
#include "game/delivery/ProductsHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/scenes/UiPalette.hpp"

#include <algorithm>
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

// Sizes are canvas units of the 1920 x 1080 reference; at 800 x 450 one unit is 0.42 pixels,
// so nothing a finger presses is under 110 units and no text is under 28.
constexpr Vector2 PanelSize{1880.0f, 1040.0f};
// The list and the cart bar share this width, which leaves 30 units at each side of the 1880-wide
// panel.
constexpr float ListWidth = 1820.0f;
// Starting 125 below the panel's top, the list ends 275 above its bottom, while the cart bar
// reaches up to 25 + 150 = 175. The cart lines fill 180 to 270 of that gap, so a taller list would
// run into them.
constexpr float ListHeight = 640.0f; // leaves a strip above the cart bar for the lines and the buy hint

const Color RowColors[2] = {{0.18f, 0.2f, 0.26f, 1.0f}, {0.22f, 0.24f, 0.31f, 1.0f}};
const Color BarColor{0.16f, 0.2f, 0.28f, 1.0f};
const Color AddColor{0.55f, 0.78f, 1.0f, 1.0f};
const Color HintColor{1.0f, 0.85f, 0.15f, 1.0f};
const Color LockColor{0.04f, 0.04f, 0.07f, 0.86f};

Text* Label(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& text, int size,
            TextAnchor alignment = TextAnchor::MiddleCenter, Color color = {1.0f, 1.0f, 1.0f, 1.0f}) {
    Text* label = ui::MakeText(name, parent, rect, text, size, alignment);
    label->color = color;
    return label;
}

Button* MakeButton(const std::string& name, Transform* parent, const RectSpec& rect, const std::string& caption,
                   Color color, int fontSize) {
    Button* button = ui::MakeButton(name, parent, rect, caption, color);
    if (Text* label = button->gameObject()->GetComponentInChildren<Text>(true)) {
        label->fontSize = fontSize;
        label->color = {0.08f, 0.08f, 0.1f, 1.0f};
    }
    return button;
}

/// Covers the row from `left` canvas units to its right end.
RectSpec RightOf(float left) {
    // With the anchors on both edges, size is added to the parent's: a row 1800 wide and a left of
    // 870 give a cover 930 wide. The pivot on the right edge makes the whole cut fall on the left.
    RectSpec spec;
    spec.anchorMin = {0.0f, 0.0f};
    spec.anchorMax = {1.0f, 1.0f};
    spec.pivot = {1.0f, 0.5f};
    spec.size = {-left, 0.0f};
    return spec;
}

/// A row of the list, `index` rows from the top of the content.
ProductDetails* BuildRow(Transform* content, int index, const ProductAmounts& product, int myOpening,
                         ProductsHandler* cart, GameObject* hint) {
    RectSpec place;
    place.anchorMin = {0.0f, 1.0f};
    place.anchorMax = {1.0f, 1.0f};
    place.pivot = {0.5f, 1.0f};
    place.position = {0.0f, -LaptopRowHeight * static_cast<float>(index) - 6.0f};
    place.size = {-16.0f, LaptopRowHeight - 12.0f};
    engine::Image* background =
        ui::MakePanel(std::string(ProductTypeName(product.myProductType)), content, place, RowColors[index % 2]);
    Transform* row = background->transform();
    auto* details = row->gameObject()->AddComponent<ProductDetails>();

    engine::Image* picture = ui::MakePanel("Picture", row, RectSpec::At({0.0f, 0.5f}, {20.0f, 0.0f}, {140.0f, 140.0f}));
    picture->sprite = product.mySprite;
    if (product.mySprite) picture->color = product.mySprite->color;
    picture->raycastTarget = false;
    details->itemImg = picture;
    details->productName = Label("Name", row, RectSpec::At({0.0f, 1.0f}, {185.0f, -10.0f}, {660.0f, 76.0f}),
                                 product.name, 44, TextAnchor::MiddleLeft);
    Label("Items Caption", row, RectSpec::At({0.0f, 0.0f}, {185.0f, 14.0f}, {250.0f, 56.0f}), "Items per box", 30,
          TextAnchor::MiddleLeft, CaptionColor);
    details->productQuantityInBox =
        Label("Items", row, RectSpec::At({0.0f, 0.0f}, {440.0f, 14.0f}, {60.0f, 56.0f}),
              product.myProductType == ProductType::Shelf ? "1" : "12", 34, TextAnchor::MiddleLeft); // a shelf box holds one unit
    // Against its price, so it never reads as the caption of the count before it.
    Label("Item Price Caption", row, RectSpec::At({0.0f, 0.0f}, {505.0f, 14.0f}, {225.0f, 56.0f}), "Item price", 30,
          TextAnchor::MiddleRight, CaptionColor);
    details->unitPrice = Label("Item Price", row, RectSpec::At({0.0f, 0.0f}, {740.0f, 14.0f}, {130.0f, 56.0f}), "", 34,
                               TextAnchor::MiddleLeft, MoneyColor);

    details->minus = MakeButton("Minus", row, RectSpec::At({0.0f, 0.5f}, {880.0f, 0.0f}, {120.0f, 120.0f}), "-",
                                ButtonColor, 64);
    details->amount = Label("Amount", row, RectSpec::At({0.0f, 0.5f}, {1005.0f, 0.0f}, {100.0f, 120.0f}), "1", 54);
    details->plus = MakeButton("Plus", row, RectSpec::At({0.0f, 0.5f}, {1110.0f, 0.0f}, {120.0f, 120.0f}), "+",
                               ButtonColor, 64);
    Label("Price Caption", row, RectSpec::At({0.0f, 0.5f}, {1250.0f, 36.0f}, {200.0f, 48.0f}), "Price", 30,
          TextAnchor::MiddleCenter, CaptionColor);
    details->totalPrice = Label("Price", row, RectSpec::At({0.0f, 0.5f}, {1250.0f, -20.0f}, {200.0f, 72.0f}), "", 44,
                                TextAnchor::MiddleCenter, MoneyColor);
    details->addToCart = MakeButton("Add To Cart", row, RectSpec::At({1.0f, 0.5f}, {-24.0f, 0.0f}, {330.0f, 120.0f}),
                                    "Add to Cart", AddColor, 34);
    details->minus->onClick.AddPersistentListener(details, &ProductDetails::Minus);
    details->plus->onClick.AddPersistentListener(details, &ProductDetails::Plus);
    details->addToCart->onClick.AddPersistentListener(details, &ProductDetails::AddToCart);

    // The lock leaves the picture and name in view and covers (and swallows taps on) the rest.
    engine::Image* lock = ui::MakePanel("Lock", row, RightOf(870.0f), LockColor);
    Label("Text", lock->transform(), RectSpec::Stretch(12.0f), "", 44, TextAnchor::MiddleCenter, HintColor);
    lock->gameObject()->SetActive(false);

    details->myProductAmount = product;
    details->myProductAmount.totalAmount = 0;
    details->productsHandler = cart;
    details->tut = hint;
    details->myOpening = myOpening;
    details->lockObj = lock->gameObject();
    return details;
}

} // namespace

LaptopScreen BuildLaptopScreen(Transform* hudRoot, const std::vector<CatalogueEntry>& catalogue,
                               const std::vector<ProductAmounts>& products) {
    LaptopScreen screen;
    engine::Image* backdrop = ui::MakePanel("Laptop Panel", hudRoot, RectSpec::Centered(PanelSize), PanelColor);
    Transform* panel = backdrop->transform();
    screen.panel = panel->gameObject();
    screen.cart = screen.panel->AddComponent<ProductsHandler>();

    Label("Title", panel, RectSpec::At({0.0f, 1.0f}, {40.0f, -20.0f}, {800.0f, 96.0f}), "Order stock", 54,
          TextAnchor::MiddleLeft);
    Label("Cash Caption", panel, RectSpec::At({1.0f, 1.0f}, {-560.0f, -20.0f}, {200.0f, 96.0f}), "Cash", 40,
          TextAnchor::MiddleRight, CaptionColor);
    screen.cash = Label("Cash", panel, RectSpec::At({1.0f, 1.0f}, {-270.0f, -20.0f}, {270.0f, 96.0f}), "100.00", 46,
                        TextAnchor::MiddleLeft, MoneyColor);
    screen.close = MakeButton("Close", panel, RectSpec::At({1.0f, 1.0f}, {-30.0f, -20.0f}, {220.0f, 100.0f}), "Close",
                              ButtonColor, 40);

    // Rows open to the player first, then by the level that unlocks them; catalogue order within.
    std::vector<const CatalogueEntry*> order;
    for (const CatalogueEntry& entry : catalogue) order.push_back(&entry);
    std::stable_sort(order.begin(), order.end(),
                     [](const CatalogueEntry* a, const CatalogueEntry* b) { return a->myOpening < b->myOpening; });

    screen.list = ui::MakeScrollView("Products", panel, RectSpec::At({0.0f, 1.0f}, {30.0f, -125.0f}, {ListWidth, ListHeight}),
                                     LaptopRowHeight * static_cast<float>(order.size()));
    screen.list->GetComponent<engine::Image>()->color = {0.0f, 0.0f, 0.0f, 0.25f};
    Transform* content = screen.list->content->transform();

    // The cart bar along the bottom.
    Transform* bar = ui::MakePanel("Cart", panel, RectSpec::At({0.0f, 0.0f}, {30.0f, 25.0f}, {ListWidth, 150.0f}), BarColor)
                         ->transform();
    Label("Title", bar, RectSpec::At({0.0f, 0.5f}, {30.0f, 0.0f}, {200.0f, 100.0f}), "Cart", 48, TextAnchor::MiddleLeft);
    Label("Boxes Caption", bar, RectSpec::At({0.0f, 0.5f}, {200.0f, 0.0f}, {180.0f, 100.0f}), "Boxes", 36,
          TextAnchor::MiddleRight, CaptionColor);
    screen.cart->totalProducts =
        Label("Boxes", bar, RectSpec::At({0.0f, 0.5f}, {395.0f, 0.0f}, {100.0f, 100.0f}), "0", 48, TextAnchor::MiddleLeft);
    Label("Total Caption", bar, RectSpec::At({0.0f, 0.5f}, {500.0f, 0.0f}, {160.0f, 100.0f}), "Total", 36,
          TextAnchor::MiddleRight, CaptionColor);
    screen.cart->totalCartPrice = Label("Total", bar, RectSpec::At({0.0f, 0.5f}, {675.0f, 0.0f}, {260.0f, 100.0f}),
                                        "$0.00", 48, TextAnchor::MiddleLeft, MoneyColor);
    // The lines, in the strip between the list and the bar.
    screen.cart->cartLinesTxt = Label("Cart Lines", panel, RectSpec::At({0.0f, 0.0f}, {40.0f, 180.0f}, {1320.0f, 90.0f}),
                                      "", 34, TextAnchor::MiddleLeft);
    screen.clear = MakeButton("Clear", bar, RectSpec::At({1.0f, 0.5f}, {-660.0f, 0.0f}, {220.0f, 110.0f}), "Clear",
                              ButtonColor, 36);
    // The buy hint: a frame round the buy button and a tag on it in the strip above the bar.
    engine::Image* hint = ui::MakePanel("Buy Hint", bar, RectSpec::At({1.0f, 0.5f}, {-8.0f, 0.0f}, {332.0f, 150.0f}),
                                        HintColor);
    hint->raycastTarget = false;
    engine::Image* tag = ui::MakePanel("Tag", hint->transform(), RectSpec::At({1.0f, 1.0f}, {0.0f, 40.0f}, {480.0f, 44.0f}),
                                       HintColor);
    tag->raycastTarget = false;
    Label("Text", tag->transform(), RectSpec::Stretch(4.0f), "Now tap Buy", 30, TextAnchor::MiddleCenter,
          {0.1f, 0.1f, 0.1f, 1.0f});
    screen.tutHint = hint->gameObject();
    screen.tutHint->SetActive(false);
    screen.bank = MakeButton("Bank", bar, RectSpec::At({1.0f, 0.5f}, {-344.0f, 0.0f}, {300.0f, 110.0f}), "Get More",
                             {1.0f, 0.85f, 0.5f, 1.0f}, 34);
    screen.buy = MakeButton("Buy", bar, RectSpec::At({1.0f, 0.5f}, {-24.0f, 0.0f}, {300.0f, 120.0f}), "Buy", GoColor, 46);
    // An emptied cart has nothing to buy: the hint goes until the next line is added.
    screen.clear->onClick.AddPersistentListener(screen.tutHint, [](engine::Object* target) {
        static_cast<GameObject*>(target)->SetActive(false);
    });
    screen.cart->bank = screen.bank;
    screen.cart->buy = screen.buy;
    screen.clear->onClick.AddPersistentListener(screen.cart, &ProductsHandler::ClearAll);
    screen.buy->onClick.AddPersistentListener(screen.cart, &ProductsHandler::BuyAll);

    for (const CatalogueEntry* entry : order) {
        // The first entry of the type, as every catalogue lookup takes.
        const auto product = std::find_if(products.begin(), products.end(), [entry](const ProductAmounts& p) {
            return p.myProductType == entry->product.myProductType;
        });
        const ProductAmounts& row = product != products.end() ? *product : entry->product;
        screen.rows.push_back(BuildRow(content, static_cast<int>(screen.rows.size()), row, entry->myOpening, screen.cart,
                                       screen.tutHint));
    }

    // Popups of the HUD (not enough cash) come after the laptop, so they show over it.
    if (Transform* popup = hudRoot->Find("Not Enough Cash"))
        panel->SetSiblingIndex(popup->GetSiblingIndex());
    screen.panel->SetActive(false);
    return screen;
}

void WireLaptopScreen(LaptopScreen& screen, PendingDelivery* pending, GameObject* bank, TutorialManager* tutorial) {
    screen.cart->pendingDelivery = pending;
    // Get More opens the HUD's one popup of the ways to get more, over the laptop.
    if (bank)
        screen.bank->onClick.AddPersistentListener(bank, [](engine::Object* target) {
            static_cast<GameObject*>(target)->SetActive(true);
        });
    // The first paid order ends the laptop stage: its hint goes and the delivery stage begins.
    engine::Ref<TutorialManager> stages = tutorial;
    screen.buy->onClick.AddPersistentListener(screen.tutHint, [stages](engine::Object* target) {
        auto* hint = static_cast<GameObject*>(target);
        if (!hint->activeSelf() || engine::Prefs::GetInt(SharedPref::LaptopTut, 0) != 1) return;
        hint->SetActive(false);
        if (stages && engine::Prefs::GetInt(SharedPref::DeliveryTutorial, 0) != 1) stages->StartDeliveryTutorial();
    });
}

} // namespace game::scene
