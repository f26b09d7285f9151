#include "engine/core/Engine.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/ProductsHandler.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/services/AdsManager.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "tests/support/StoreFixture.hpp"

#include <functional>
#include <string>

using namespace engine;
using namespace game;

namespace {

/// The store's shortages: each shows the one popup and asks for no ad until the player does.
class ShortOf : public test::NamedStore {
protected:
    AdsManager* ads = nullptr;
    GameObject* popup = nullptr;

    void SetUp() override {
        NamedStore::SetUp();
        ads = AdsManager::Instance();
        popup = Find("HUD/Not Enough Cash");
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(UIHandler::NotEnoughCash(), popup);
    }

    Button* ButtonAt(const std::string& path) {
        GameObject* object = Find(path);
        Button* button = object ? object->GetComponent<Button>() : nullptr;
        if (!button) ADD_FAILURE() << "no button at " << path;
        return button;
    }

    /// Whether a tap on the middle of the button at `path` reaches that button.
    bool Reachable(const std::string& path) {
        Button* button = ButtonAt(path);
        if (!button) return false;
        const Rect r = button->GetComponent<RectTransform>()->ScreenRect();
        Component* top = engine.GetService<EventSystem>().RaycastTop(r.center());
        return top && EventSystem::FindHandler(top->gameObject()) == button;
    }
};

TEST_F(ShortOf, EachShortageShowsTheOnePopupAndPlaysNoAd) {
    const struct {
        const char* what;
        std::function<void()> fallShort;
    } cases[] = {
        {"a speed-up with too little light",
         [] {
             Prefs::SetInt(SharedPref::Light, 0);
             PendingDelivery* deliveries = PendingDelivery::Instance();
             ProductAmounts line;
             line.totalAmount = 1;
             line.deliveryTime = 600.0f;
             line.light = 5;
             deliveries->productAmounts.push_back(line);
             deliveries->Save();
             deliveries->SpeedUp(true);
         }},
        {"a price that costs more light than there is",
         [] {
             Prefs::SetInt(SharedPref::Light, 1);
             ShelfItemPriceUIHandler* panel = UIHandler::ShelfItemPriceUI();
             panel->gameObject()->SetActive(true);
             panel->lights = 2;
             panel->Save();
         }},
        {"a boost with no booster",
         [] {
             Prefs::SetInt(SharedPref::BoosterAmount, 0);
             ShelfItemPriceUIHandler* panel = UIHandler::ShelfItemPriceUI();
             panel->gameObject()->SetActive(true);
             panel->Boost();
         }},
        {"a cart dearer than the cash",
         [this] {
             Find("HUD/Laptop Panel")->SetActive(true);
             engine.Frame();
             auto* cart = Find("HUD/Laptop Panel")->GetComponent<ProductsHandler>();
             ProductAmounts line;
             line.totalAmount = 1;
             line.myPrice = 500.0f;
             cart->productAmounts.push_back(line);
             cart->CalculateTotalPrice(500.0f);
             cart->BuyAll();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ads->OnRewardRecieved = nullptr;
        c.fallShort();
        engine.Frame();
        EXPECT_TRUE(popup->activeInHierarchy());
        EXPECT_FALSE(ads->OnRewardRecieved) << "an ad the player never chose";
        // The popup is the top-most thing at its buttons: nothing stacks over it.
        for (const char* part : {"Close", "Cash Row/Watch Ad", "Light Row/Watch Ad"})
            EXPECT_TRUE(Reachable(std::string("HUD/Not Enough Cash/") + part)) << part;
        if (Button* close = ButtonAt("HUD/Not Enough Cash/Close")) close->onClick.Invoke();
        Find("HUD/Laptop Panel")->SetActive(false);
        engine.Frame();
        EXPECT_FALSE(popup->activeSelf());
    }

    // The player's own choice plays one.
    ButtonAt("HUD/Laptop Panel/Cart/Bank")->onClick.Invoke();
    EXPECT_TRUE(popup->activeSelf()) << "Get More opens the same popup";
    EXPECT_FALSE(ads->OnRewardRecieved);
    Button* watch = ButtonAt("HUD/Not Enough Cash/Light Row/Watch Ad");
    ASSERT_NE(watch, nullptr);
    watch->onClick.Invoke();
    ASSERT_TRUE(ads->OnRewardRecieved);
    const int light = Prefs::GetInt(SharedPref::Light, 50);
    ads->OnRewardRecieved();
    EXPECT_EQ(Prefs::GetInt(SharedPref::Light, 50), light + 10);
}

} // namespace
