/*
 * Checks a shelf unit that stays locked until the store level and the cash suffice. Aiming at the
 * slot puts up the hand button; pressing it shows either a tutorial message or the buy panel, and
 * the buy button then settles the purchase in the saved preferences. The fixture builds the unit,
 * the HUD and the tutorial box by hand, and Slot() wires a handler to them. The panel, its buttons
 * and the renderers are shared by all slots of a test, so what one slot leaves behind is what the
 * next one finds.
 */
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Sprite.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/guidance/TutorialManager.hpp"
#include "game/shelves/GreenShelfBuyHandler.hpp"
#include "game/shelves/ShelfHandler.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "game/shelves/ShelfParentHandler.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using game::GreenShelfBuyHandler;

namespace {

const Color Green{0.2f, 0.9f, 0.3f, 1.0f};
const Color Wood{0.6f, 0.4f, 0.2f, 1.0f};

/// The unit "Shelf5" of two renderers, its slot (level 3, 500 cash), the shared buy panel,
/// the HUD's hand button and the tutorial text box.
class LockedUnit : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;

    GameObject* unit = nullptr;
    MeshRenderer* back = nullptr;
    MeshRenderer* side = nullptr;
    GameObject* buyPanel = nullptr;
    Button* buy = nullptr;
    Button* openShop = nullptr;
    Button* hand = nullptr;
    Text* cashTxt = nullptr;
    Text* tutorialText = nullptr;
    GameObject* tutorialBox = nullptr;
    // Counts how often the handler presses the shop button by itself, which is its answer to a
    // purchase the cash does not cover.
    int openShopClicks = 0;
    // Counts the buy button's own persistent listener, to show that a slot attaching its purchase
    // leaves the scene's actions in place.
    int sceneBuyClicks = 0;

    void SetUp() override {
        GameObject* hud = GameObject::Create("HUD");
        hand = GameObject::Create("Hand", hud->transform())->AddComponent<Button>();
        // Hidden at the start, so that finding it active in PressHand proves that Interact put it
        // up.
        hand->gameObject()->SetActive(false);
        hud->AddComponent<game::UIHandler>()->interactHandBtn = hand;
        buyPanel = GameObject::Create("Buy Shelf Panel", hud->transform());
        buy = GameObject::Create("Buy", buyPanel->transform())->AddComponent<Button>();
        buy->onClick.AddPersistentListener([this] { ++sceneBuyClicks; });
        cashTxt = GameObject::Create("Cash", buyPanel->transform())->AddComponent<Text>();
        openShop = GameObject::Create("Open Shop", hud->transform())->AddComponent<Button>();
        openShop->onClick.AddPersistentListener([this] { ++openShopClicks; });
        buyPanel->SetActive(false);
        auto* tutorial = GameObject::Create("TutorialManager")->AddComponent<game::TutorialManager>();
        tutorialBox = GameObject::Create("Tutorial Box", hud->transform());
        tutorialBox->SetActive(false);
        tutorialText = GameObject::Create("Text", tutorialBox->transform())->AddComponent<Text>();
        tutorial->tutObj = tutorialBox;
        tutorial->tutTxt = tutorialText;

        unit = GameObject::Create("Shelf5");
        unit->AddComponent<game::ShelfParentHandler>();
        back = GameObject::Create("Back", unit->transform())->AddComponent<MeshRenderer>();
        side = GameObject::Create("Side", unit->transform())->AddComponent<MeshRenderer>();
        back->material.color = Wood;
        side->material.color = Wood;
    }

    /// The slot, built inactive and switched on once wired, as the store does.
    GreenShelfBuyHandler* Slot() {
        GameObject* object = GameObject::Create("LockedSlot1");
        object->SetActive(false);
        auto* slot = object->AddComponent<GreenShelfBuyHandler>();
        // The original material is stored before the copy is recoloured, so shelfMat keeps the
        // look the renderer has now and green the painted one. All three lists share one index:
        // entry 0 is the back and entry 1 the side. The renderers must therefore show their own
        // colour when this runs.
        for (MeshRenderer* r : {back, side}) {
            slot->meshRenderer.emplace_back(r);
            Material own = r->material;
            slot->shelfMat.push_back(own);
            own.color = Green;
            slot->green.push_back(own);
        }
        slot->buyShelfPanel = buyPanel;
        slot->buyBtn = buy;
        slot->shelfParentHandler = unit->GetComponent<game::ShelfParentHandler>();
        slot->openShop = openShop;
        // This is the price of the unit; the player's money is the saved "Cash" value.
        slot->cash = 500.0f;
        slot->cashTxt = cashTxt;
        slot->myOpening = 3;
        object->SetActive(true);
        return slot;
    }

    // A failed ASSERT leaves only this helper, so the calling test carries on and reports its own
    // failures too.
    void PressHand() {
        ASSERT_TRUE(hand->gameObject()->activeSelf());
        hand->onClick.Invoke();
    }

    static bool Is(const MeshRenderer* r, Color c) { return r->material.color == c; }
};

TEST_F(LockedUnit, StartsGreenAndShowsTheLevelMessageWhileTheStoreIsTooSmall) {
    Prefs::SetInt("PlayerLevel", 2);
    GreenShelfBuyHandler* slot = Slot();
    EXPECT_TRUE(Is(back, Green) && Is(side, Green));
    EXPECT_TRUE(slot->gameObject()->activeSelf());
    slot->Interact();
    PressHand();
    EXPECT_TRUE(tutorialBox->activeSelf());
    EXPECT_EQ(tutorialText->text, "Upgrade your store level to 3 and 500 cash to purchase this shelf.");
    // The price line is filled in even though the panel stays shut, and it puts the dollar sign
    // after the number.
    EXPECT_EQ(cashTxt->text, "You can buy this shelf with 500$");
    EXPECT_FALSE(buyPanel->activeSelf());
    EXPECT_TRUE(hand->gameObject()->activeSelf()); // still offered
    EXPECT_TRUE(log.Contains("myOpening = 3"));
}

TEST_F(LockedUnit, BuysOnlyWithTheCashAtTheLevel) {
    struct Case {
        const char* name;
        bool cashKey;
        float cash;
        float price;
        bool bought;
        float cashAfter;
    };
    // A missing key is read as 100. A price of 100 is then met exactly and leaves 0, while 101 is
    // refused and writes nothing, so the final read falls back to 100 again.
    const Case cases[] = {
        {"one short", true, 499.0f, 500.0f, false, 499.0f},
        {"exactly enough", true, 500.0f, 500.0f, true, 0.0f},
        {"no cash key counts as 100", false, 0.0f, 100.0f, true, 0.0f},
        {"no cash key is not 101", false, 0.0f, 101.0f, false, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own preferences; otherwise the bought flag set by the second case
        // would make the third slot start out as already bought.
        ScopedPrefs fresh;
        Prefs::SetInt("PlayerLevel", 3);
        if (c.cashKey) Prefs::SetFloat("Cash", c.cash);
        openShopClicks = 0;
        // A refused purchase leaves the renderers green, and Slot() would then store green as the
        // unit's own look.
        back->material.color = Wood;
        side->material.color = Wood;
        GreenShelfBuyHandler* slot = Slot();
        // Set after the slot went live, so the purchase has to use the price as it is at the time
        // of interaction and not a copy taken at the start.
        slot->cash = c.price;
        slot->Interact();
        PressHand();
        EXPECT_TRUE(buyPanel->activeSelf());
        EXPECT_FALSE(hand->gameObject()->activeSelf());
        buy->onClick.Invoke();
        EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash", 100.0f), c.cashAfter);
        EXPECT_EQ(Prefs::GetInt("IsShelfBoughtShelf5", 0), c.bought ? 1 : 0);
        EXPECT_EQ(slot->gameObject()->activeSelf(), !c.bought);
        EXPECT_EQ(openShopClicks, c.bought ? 0 : 1);
        // Bought: its own look at once, not only after a restart.
        EXPECT_TRUE(Is(back, c.bought ? Wood : Green));
        EXPECT_TRUE(unit->activeSelf());
        // The panel is shared, so it is closed here to let the next case prove that its own press
        // opened it.
        buyPanel->SetActive(false);
        engine::Destroy(slot->gameObject());
        engine.Frame();
    }
}

TEST_F(LockedUnit, OnlyTheLatestSlotsBuyRunsAndSceneActionsStay) {
    Prefs::SetInt("PlayerLevel", 5);
    Prefs::SetFloat("Cash", 2000.0f);
    GreenShelfBuyHandler* first = Slot();
    first->Interact();
    PressHand();
    buyPanel->SetActive(false);
    GreenShelfBuyHandler* second = Slot();
    // The different price shows which slot was paid: 2000 - 300 = 1700, whereas the first slot
    // alone would leave 1500 and both together 1200.
    second->cash = 300.0f;
    second->Interact();
    PressHand();
    buy->onClick.Invoke();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 1700.0f);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(sceneBuyClicks, 1);
    // A second press of the same buy pays nothing more.
    buy->onClick.Invoke();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Cash"), 1700.0f);
}

TEST_F(LockedUnit, ABoughtUnitRestoresWithoutThePlayer) {
    // The key ends in the name of the unit, not of the slot, so it has to match the "Shelf5"
    // created in SetUp.
    Prefs::SetInt("IsShelfBoughtShelf5", 1);
    unit->SetActive(false); // however the scene left it
    GreenShelfBuyHandler* slot = Slot();
    // Switching the slot on is enough to restore the purchase; no Interact and no button press are
    // involved.
    EXPECT_TRUE(slot->isBought);
    EXPECT_FALSE(slot->gameObject()->activeSelf());
    EXPECT_TRUE(Is(back, Wood) && Is(side, Wood));
    EXPECT_TRUE(unit->activeSelf());
}

} // namespace
