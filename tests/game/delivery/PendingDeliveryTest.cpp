#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/physics/Rigidbody.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Slider.hpp"
#include "game/shelves/ShelfItemPriceUIHandler.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/AllProducts.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PendingDeliveryList.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/services/AdsManager.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

using namespace engine;
using game::PendingDelivery;
using game::ProductAmounts;
using game::ProductType;
using State = game::PendingDelivery::TimerState;

namespace {

// A line still waiting for delivery, with its time given in countdown ticks and light as the price
// of speeding it up. The flags stay at their defaults, so it counts as neither completed nor
// placed.
ProductAmounts Line(ProductType type, int boxes, float ticks, int light = 5) {
    ProductAmounts line;
    line.name = "Line";
    line.myProductType = type;
    line.totalAmount = boxes;
    line.deliveryTime = ticks;
    line.light = light;
    return line;
}

// A line that has already arrived: no ticks left and marked completed, so a component loading it
// drops its unused boxes instead of counting down.
ProductAmounts Completed(ProductType type, int boxes, bool placed = false) {
    ProductAmounts line = Line(type, boxes, 0.0f);
    line.isCompleted = true;
    line.isPlaced = placed;
    return line;
}

// Writes the record under the key the component loads from, so call it before Make(). Entry i of
// used belongs to line i, and the list may be shorter than lines.
void SaveList(const std::vector<ProductAmounts>& lines, const std::vector<int>& used) {
    game::PendingDeliveryList saved;
    saved.list = lines;
    saved.usedBoxes = used;
    game::SaveCodec::SetRecord("PendingDeliveries", saved);
}

// Reads the record back as the component left it. A failed decode is reported and gives an empty
// list, so the caller's own checks fail without touching a missing value.
game::PendingDeliveryList Stored() {
    auto read = game::SaveCodec::Decode<game::PendingDeliveryList>(Prefs::GetString("PendingDeliveries"));
    EXPECT_TRUE(read.ok()) << read.error;
    return read.ok() ? *read.value : game::PendingDeliveryList{};
}

/// A scene with the deliveries, a display, a box template for Milk and Eggs (none for Flour)
/// and ten drop points a metre apart.
class Deliveries : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture log;
    Engine engine;
    GameObject* holder = nullptr;
    GameObject* display = nullptr;
    Text* timeTxt = nullptr;
    Text* lightTxt = nullptr;
    GameObject* x1 = nullptr;
    GameObject* x3 = nullptr;
    Button* bank = nullptr;
    GameObject* broke = nullptr;
    int bankClicks = 0;

    void SetUp() override {
        game::SoundManager::Instance()->UseGeneratedSounds();
        holder = GameObject::Create("Templates");
        holder->SetActive(false);
        // The templates live under an inactive holder, so they stay out of play and LyingBoxes can
        // leave them out by skipping that one root.
        for (ProductType type : {ProductType::Milk, ProductType::Eggs}) {
            GameObject* box = GameObject::Create("Box", holder->transform());
            box->AddComponent<game::DeliveryBox>()->productAmount.myProductType = type;
        }
        display = GameObject::Create("Display");
        // The display and its x3 mark start switched off, so a test can see the component turn
        // them on.
        display->SetActive(false);
        timeTxt = GameObject::Create("Time", display->transform())->AddComponent<Text>();
        lightTxt = GameObject::Create("Light", display->transform())->AddComponent<Text>();
        x1 = GameObject::Create("x1", display->transform());
        x3 = GameObject::Create("x3", display->transform());
        x3->SetActive(false);
        bank = GameObject::Create("Bank")->AddComponent<Button>();
        bank->onClick.AddListener([this] { ++bankClicks; });
        auto* hud = GameObject::Create("HUD")->AddComponent<game::UIHandler>();
        broke = GameObject::Create("Not Enough Cash");
        broke->SetActive(false);
        hud->notEnoughCash = broke;
    }

    /// A fresh component, as the store scene makes it at every start.
    PendingDelivery* Make() {
        // No frame is run here. The caller decides when the component starts, which lets a test
        // place an order or use up a box first.
        auto* d = GameObject::Create("PendingDelivery")->AddComponent<PendingDelivery>();
        d->deliveryObj = display;
        d->timeTxt = timeTxt;
        d->lightTxt = lightTxt;
        d->x1 = x1;
        d->x3 = x3;
        d->bankBtn = bank;
        // The argument true includes inactive objects; without it the templates under the
        // switched-off holder would not be found.
        for (game::DeliveryBox* box : holder->GetComponentsInChildren<game::DeliveryBox>(true)) d->deliveryBoxes.emplace_back(box);
        for (int i = 0; i < 10; ++i) {
            GameObject* point = GameObject::Create("Drop" + std::to_string(i + 1), d->transform());
            // Integer division lays the ten points out in two rows of five: point 7 goes to x = 7
            // % 5 = 2 and z = 7 / 5 = 1.
            point->transform()->SetPosition({static_cast<float>(i % 5), 0.0f, static_cast<float>(i / 5)});
            d->boxPos.emplace_back(point->transform());
        }
        return d;
    }

    /// A restart: the old scene's objects go, a new component starts on the same store.
    PendingDelivery* Restart(PendingDelivery* old) {
        // Dropped boxes are found through the scene's roots and do not go with the component's
        // object, so they are destroyed separately. The prefs stay, as they would across a real
        // restart.
        for (game::DeliveryBox* box : LyingBoxes()) Destroy(box->gameObject());
        Destroy(old->gameObject());
        // Lets the destroyed objects go before the new component is made, so the two never run
        // side by side.
        engine.Frame();
        PendingDelivery* fresh = Make();
        engine.Frame();
        return fresh;
    }

    /// Boxes dropped in the world (the templates excluded).
    std::vector<game::DeliveryBox*> LyingBoxes() {
        std::vector<game::DeliveryBox*> boxes;
        engine.ForEachRoot([&](GameObject* root) {
            // Destroyed roots are skipped as well, because an object can still be visited between
            // its Destroy() and the frame that removes it.
            if (root == holder || root->IsDestroyed()) return;
            for (auto* box : root->GetComponentsInChildren<game::DeliveryBox>(true)) boxes.push_back(box);
        });
        return boxes;
    }

    int Boxes(ProductType type) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto* box : LyingBoxes()) n += box->productAmount.myProductType == type;
        return n;
    }

    /// Runs `ticks` countdown ticks and a little more, never reaching the next one.
    void Ticks(int ticks) { engine.RunFor(PendingDelivery::TickSeconds * ticks + 0.05); }
};

// Fractions are cut, not rounded, and larger units appear only when needed, but once hours are
// shown the minutes stay even at zero. For example, 7261.5 is 2 h (7200) with 61.5 left, which
// reads 1m 1s.
TEST(PendingDeliveryText, TimeFormat) {
    const std::pair<float, const char*> cases[] = {
        {5.0f, "5s"},     {59.0f, "59s"},       {60.0f, "1m 0s"},       {65.0f, "1m 5s"},
        {3600.0f, "1h 0m 0s"}, {3725.0f, "1h 2m 5s"}, {0.0f, "0s"}, {59.9f, "59s"}, {7261.5f, "2h 1m 1s"},
    };
    for (const auto& [ticks, text] : cases) EXPECT_EQ(PendingDelivery::ConvertSecondsToTime(ticks), text) << ticks;
}

TEST(PendingDeliveryText, DisplayTextInEachLanguage) {
    ScopedPrefs prefs;
    const std::pair<int, std::string> cases[] = {
        {0, "Next Delivery in: 1m 5s"},
        {1, ArabicShaper::Shape("التسليم التالي في: 1د 5ث")},
        {2, "Próxima entrega em: 1m 5s"},
        {5, ""},
    };
    for (const auto& [language, text] : cases) {
        Prefs::SetInt("myLanguage", language);
        EXPECT_EQ(PendingDelivery::DisplayText(65.0f), text) << language;
    }
}

TEST_F(Deliveries, AFreshGameShowsNothingUntilTheFirstOrderWhichStartsAtOnce) {
    PendingDelivery* d = Make();
    engine.Frame();
    EXPECT_EQ(d->TimerEnded(), State::none);
    EXPECT_FALSE(display->activeSelf());
    EXPECT_FALSE(Prefs::HasKey("PendingDeliveries"));

    // An order is placed in two steps, as throughout these tests: the line goes into the list,
    // then Save() stores it and starts the countdown. The checks that follow run no frame first,
    // so the display has to be updated within Save().
    d->productAmounts.push_back(Line(ProductType::Milk, 2, 6.0f, 7));
    d->Save();
    EXPECT_EQ(d->TimerEnded(), State::inProgress);
    EXPECT_TRUE(display->activeSelf());
    EXPECT_TRUE(x3->activeSelf());
    EXPECT_FALSE(x1->activeSelf());
    EXPECT_EQ(lightTxt->text, "7");
    EXPECT_EQ(timeTxt->text, "Next Delivery in: 6s");

    // Five of six ticks leave 1.0, which both the stored record and the text should show.
    Ticks(5);
    EXPECT_FALSE(d->productAmounts[0].isCompleted) << "6 ticks take 2 s; 5 are not enough";
    EXPECT_EQ(Stored().list[0].deliveryTime, 1.0f) << "saved on every tick";
    EXPECT_EQ(timeTxt->text, "Next Delivery in: 1s");
    Ticks(1);
    EXPECT_TRUE(d->productAmounts[0].isCompleted);
    EXPECT_TRUE(log.Contains("Delivery Complete"));
    EXPECT_EQ(d->TimerEnded(), State::Ended);
    EXPECT_FALSE(display->activeSelf());
    EXPECT_EQ(timeTxt->text, "Next Delivery in: 1s") << "not refreshed after the last tick";
    EXPECT_TRUE(Stored().list[0].isCompleted);

    EXPECT_EQ(Boxes(ProductType::Milk), 1) << "the first box at once";
    // Boxes of one line fall half a second apart, so two boxes are both down after this wait.
    engine.RunFor(0.5);
    EXPECT_EQ(Boxes(ProductType::Milk), 2) << "the second half a second later";
    // Both boxes carry index 0, the place of their line in the list; MarkBoxUsed takes that same
    // number.
    for (auto* box : LyingBoxes()) EXPECT_EQ(box->productAmount.deliveryNum, 0);
}

TEST_F(Deliveries, LinesBoughtDuringACountdownRunAfterItWithoutRestartingIt) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts.push_back(Line(ProductType::Milk, 1, 6.0f));
    d->Save();
    // Each Ticks call runs 0.05 s beyond its last tick, and the excess adds up. Three calls make
    // 0.15 s, still less than a tick of a third of a second, so the counts here hold.
    Ticks(3);
    d->productAmounts.push_back(Line(ProductType::Eggs, 1, 3.0f));
    d->Save();
    EXPECT_EQ(d->currentIndex, 0);
    EXPECT_EQ(Stored().list.size(), 2u);
    // Milk has had 3 + 3 = 6 ticks and is done. Had the second Save() restarted it, it would still
    // be waiting.
    Ticks(3);
    EXPECT_TRUE(d->productAmounts[0].isCompleted) << "the first line kept its own time";
    EXPECT_FALSE(d->productAmounts[1].isCompleted);
    EXPECT_EQ(d->TimerEnded(), State::inProgress);
    Ticks(3);
    EXPECT_TRUE(d->productAmounts[1].isCompleted);
    EXPECT_EQ(d->TimerEnded(), State::Ended);
    EXPECT_EQ(Boxes(ProductType::Eggs), 1);
}

TEST_F(Deliveries, LinesWithNothingLeftToWaitOrNoBoxTemplateCompleteAtOnce) {
    PendingDelivery* d = Make();
    engine.Frame();
    // A marker text: if a line without time left wrote to the display, the marker would be gone.
    timeTxt->text = "before";
    // Zero and negative times are treated alike. Both lines are expected to be complete straight
    // after Save(), before a frame has run.
    d->productAmounts = {Line(ProductType::Milk, 1, 0.0f), Line(ProductType::Flour, 3, -4.0f)};
    d->Save();
    EXPECT_TRUE(d->productAmounts[0].isCompleted);
    EXPECT_TRUE(d->productAmounts[1].isCompleted) << "no Flour box: completes with no boxes";
    EXPECT_EQ(timeTxt->text, "before") << "a line with no time left never shows its text";
    engine.RunFor(2.0);
    EXPECT_EQ(Boxes(ProductType::Milk), 1);
    EXPECT_EQ(Boxes(ProductType::Flour), 0);
}

TEST_F(Deliveries, ARestartMidCountdownResumesAtTheSavedTick) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts.push_back(Line(ProductType::Milk, 1, 9.0f));
    d->Save();
    Ticks(4);
    // Nine ticks less four leaves five. Asserted, because the rest of the test relies on this
    // stored value.
    ASSERT_EQ(Stored().list[0].deliveryTime, 5.0f);

    d = Restart(d);
    EXPECT_EQ(d->TimerEnded(), State::inProgress);
    EXPECT_EQ(d->productAmounts[0].deliveryTime, 5.0f);
    EXPECT_EQ(timeTxt->text, "Next Delivery in: 5s");
    // Four ticks bring the restored 5 down to 1, and the single tick after that finishes the line,
    // so no tick is lost or repeated across the restart.
    Ticks(4);
    EXPECT_FALSE(d->productAmounts[0].isCompleted);
    Ticks(1);
    EXPECT_TRUE(d->productAmounts[0].isCompleted) << "five ticks after the restart, as saved";
}

TEST_F(Deliveries, ARestartDropsAgainEveryBoxNotUsedYet) {
    // Line 0: untouched. Line 1: one of three emptied. Line 2: both used (forgotten). Line 3: counting.
    SaveList({Completed(ProductType::Milk, 2), Completed(ProductType::Eggs, 3, true), Completed(ProductType::Milk, 2, true),
              Line(ProductType::Eggs, 1, 30.0f)},
             {0, 1, 2, 0});
    // Unused boxes per line are 2 - 0 = 2, 3 - 1 = 2 and 2 - 2 = 0. The third line is therefore
    // forgotten, and the counting line moves from index 3 to 2, which currentIndex has to follow.
    PendingDelivery* d = Make();
    engine.Frame();
    engine.RunFor(1.5);
    EXPECT_EQ(Boxes(ProductType::Milk), 2);
    EXPECT_EQ(Boxes(ProductType::Eggs), 2) << "the two unused boxes of a line of which one was emptied";
    ASSERT_EQ(d->productAmounts.size(), 3u) << "the used-up line is forgotten";
    EXPECT_EQ(d->currentIndex, 2);
    EXPECT_EQ(d->productAmounts[2].myProductType, ProductType::Eggs);
    EXPECT_FALSE(d->productAmounts[2].isCompleted);
    for (auto* box : LyingBoxes())
        EXPECT_EQ(box->productAmount.deliveryNum, box->productAmount.myProductType == ProductType::Milk ? 0 : 1);
    EXPECT_EQ(Stored().list.size(), 3u) << "the next tick saved the shorter list";
}

TEST_F(Deliveries, SavesFromBeforeTheBoxCountStillLoad) {
    Prefs::SetString("PendingDeliveries",
                     R"({"list":[{"name":"Milk","myProductType":7,"totalAmount":3,"deliveryTime":0.0,"isCompleted":true,"isPlaced":true},)"
                     R"({"name":"Eggs","myProductType":11,"totalAmount":2,"deliveryTime":0.0,"isCompleted":true,"isPlaced":false},)"
                     R"({"name":"Milk","myProductType":7,"totalAmount":1,"deliveryTime":12.0,"isCompleted":false,"isPlaced":false}]})");
    // The record has no usedBoxes, so the count comes from isPlaced: the placed Milk line counts
    // one box as used and drops 3 - 1 = 2.
    PendingDelivery* d = Make();
    engine.Frame();
    engine.RunFor(1.5);
    EXPECT_EQ(Boxes(ProductType::Milk), 2) << "a placed line of the old format counts one box used";
    EXPECT_EQ(Boxes(ProductType::Eggs), 2);
    EXPECT_EQ(d->UsedBoxes(0), 1);
    // At a third of a second per tick, the 1.5 s run holds four whole ticks, so 12 comes down to
    // 8.
    EXPECT_EQ(d->productAmounts[2].deliveryTime, 12.0f - 4.0f);
}

TEST_F(Deliveries, TheSavedListIsLoadedBeforeAnythingCanSaveOverIt) {
    SaveList({Completed(ProductType::Milk, 1), Line(ProductType::Eggs, 1, 40.0f)}, {0, 0});
    // An order placed on a component that has woken but not started yet.
    PendingDelivery* d = Make();
    // The order goes into the list before the saved lines have been loaded. Save() has to bring
    // those in first, or it would write one line over two; the stored result has the saved lines
    // at 0 and 1 and the new one at 2.
    d->productAmounts.push_back(Line(ProductType::Milk, 4, 10.0f));
    d->Save();
    const auto stored = Stored();
    ASSERT_EQ(stored.list.size(), 3u);
    EXPECT_TRUE(stored.list[0].isCompleted);
    EXPECT_EQ(stored.list[1].deliveryTime, 40.0f);
    EXPECT_EQ(stored.list[2].totalAmount, 4);
    engine.Frame();
    Ticks(3);
    // Three ticks take 40 to 37. A second countdown running alongside would have taken off more.
    EXPECT_EQ(d->productAmounts[1].deliveryTime, 37.0f) << "one countdown, not one from the order and one from the start";

    // After a restart, a box emptied before the component's first frame marks its own line.
    for (game::DeliveryBox* box : LyingBoxes()) Destroy(box->gameObject());
    Destroy(d->gameObject());
    engine.Frame();
    // Restart() is not used here because it runs a frame after Make(), and this case needs the
    // call to come before that frame.
    PendingDelivery* early = Make();
    EXPECT_TRUE(early->MarkBoxUsed(0));
    EXPECT_EQ(Stored().list.size(), 2u) << "line 0 was used up and forgotten, the rest kept";
    engine.Frame();
    EXPECT_EQ(Boxes(ProductType::Milk), 0);
}

TEST_F(Deliveries, AnUnreadableSaveIsKeptAsideAndNewOrdersStillWork) {
    // A record cut off in the middle, so decoding fails.
    Prefs::SetString("PendingDeliveries", R"({"list":[{"name":)");
    PendingDelivery* d = Make();
    engine.Frame();
    EXPECT_TRUE(log.ContainsFragment("cannot be read", LogLevel::Error));
    EXPECT_EQ(Prefs::GetString("PendingDeliveriesUnreadable"), R"({"list":[{"name":)");
    d->productAmounts.push_back(Line(ProductType::Milk, 1, 3.0f));
    d->Save();
    EXPECT_EQ(Stored().list.size(), 1u);
    // Checked again after the new order: Save() replaces the main record but must leave the kept
    // copy alone.
    EXPECT_EQ(Prefs::GetString("PendingDeliveriesUnreadable"), R"({"list":[{"name":)");
}

TEST_F(Deliveries, UsingEveryBoxOfALineForgetsItAndRenumbersTheBoxesOfLaterLines) {
    PendingDelivery* d = Make();
    engine.Frame();
    // Neither line has time left, so all three boxes can drop without waiting for a countdown.
    d->productAmounts = {Line(ProductType::Milk, 2, 0.0f), Line(ProductType::Eggs, 1, 0.0f)};
    d->Save();
    engine.RunFor(1.5);
    ASSERT_EQ(LyingBoxes().size(), 3u);
    EXPECT_TRUE(d->MarkBoxUsed(0));
    EXPECT_EQ(d->productAmounts.size(), 2u) << "one Milk box is still unused";
    // isPlaced is set by the first box used, not the last, so it cannot tell whether a line is
    // used up; the count of used boxes does that.
    EXPECT_TRUE(d->productAmounts[0].isPlaced);
    EXPECT_TRUE(d->MarkBoxUsed(0));
    ASSERT_EQ(d->productAmounts.size(), 1u);
    EXPECT_EQ(d->productAmounts[0].myProductType, ProductType::Eggs);
    for (auto* box : LyingBoxes())
        if (box->productAmount.myProductType == ProductType::Eggs) {
            // Eggs moved from index 1 to 0 when the Milk line went. The lying box must be
            // renumbered too, since its old number would now point past the end of the list.
            EXPECT_EQ(box->productAmount.deliveryNum, 0);
        }
    EXPECT_EQ(Stored().list.size(), 1u) << "saved at once: no countdown runs";

    // Indexes outside the list on either side return false and log an error instead of reaching
    // into the vector.
    EXPECT_FALSE(d->MarkBoxUsed(3));
    EXPECT_FALSE(d->MarkBoxUsed(-1));
    EXPECT_TRUE(log.ContainsFragment("no pending delivery was marked as placed", LogLevel::Error));
}

TEST_F(Deliveries, ABoxUsedWhileAnotherLineCountsDownIsSavedInTheSameFrame) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts = {Line(ProductType::Milk, 2, 0.0f), Line(ProductType::Eggs, 1, 30.0f)};
    d->Save();
    engine.RunFor(1.0);
    ASSERT_EQ(d->TimerEnded(), State::inProgress);
    ASSERT_TRUE(d->MarkBoxUsed(0));
    const auto stored = Stored();
    ASSERT_EQ(stored.usedBoxes.size(), 2u);
    EXPECT_EQ(stored.usedBoxes[0], 1) << "not left for the next tick";
    EXPECT_TRUE(stored.list[0].isPlaced);
}

TEST_F(Deliveries, ALineUsedUpWhileBoxesDropIsForgottenOnceTheyHaveLanded) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts = {Line(ProductType::Milk, 1, 0.0f), Line(ProductType::Eggs, 3, 0.0f)};
    d->Save();
    // A single frame, so that the Eggs line still has boxes to drop when the Milk box is used.
    engine.Frame();
    EXPECT_TRUE(d->MarkBoxUsed(0)); // the Eggs are still dropping: their line number must hold
    EXPECT_EQ(d->productAmounts.size(), 2u);
    engine.RunFor(2.0);
    ASSERT_EQ(d->productAmounts.size(), 1u) << "forgotten when the last box has landed";
    EXPECT_EQ(Stored().list.size(), 1u) << "and saved so";
    EXPECT_EQ(Boxes(ProductType::Eggs), 3);
    for (auto* box : LyingBoxes())
        if (box->productAmount.myProductType == ProductType::Eggs) {
            EXPECT_EQ(box->productAmount.deliveryNum, 0);
        }
}

TEST_F(Deliveries, TheSavedListStaysSmallAsPlayGoesOn) {
    // A thousand finished lines with their one box used, followed by one that still counts. The
    // used counts stop at 1000 entries, so the last line has none of its own.
    std::vector<ProductAmounts> history(1000, Completed(ProductType::Milk, 1, true));
    history.push_back(Line(ProductType::Eggs, 1, 30.0f));
    SaveList(history, std::vector<int>(1000, 1));
    PendingDelivery* d = Make();
    engine.Frame();
    // Loading shortens the list in memory, and the tick is what writes the shorter list back, so
    // the size is measured after it.
    Ticks(1);
    EXPECT_EQ(d->productAmounts.size(), 1u);
    EXPECT_EQ(d->currentIndex, 0);
    EXPECT_LT(Prefs::GetString("PendingDeliveries").size(), 400u);
    EXPECT_EQ(Boxes(ProductType::Milk), 0);
}

struct SavedLineCase {
    const char* what;
    int boxes;
    float ticks;
    int used;
    int light;
    int boxesRead, usedRead, lightRead;
    float ticksRead;
    const char* badField; ///< named in the one error line, or null for none
};

TEST_F(Deliveries, SavedCountsTimesAndPricesOutOfRangeAreBoundedWithAnErrorEach) {
    // The catalogue's Milk: 20 ticks a box, 5 light to end it at once.
    ProductAmounts milk = Line(ProductType::Milk, 0, 20.0f, 5);
    GameObject::Create("AllProducts")->AddComponent<game::AllProducts>()->allProducts.push_back(milk);
    const SavedLineCase cases[] = {
        {"a sound line", 3, 40.0f, 1, 7, 3, 1, 7, 40.0f, nullptr},
        {"boxes past an int's half", 2147483647, 40.0f, 0, 5, 10, 0, 5, 40.0f, "totalAmount"},
        {"negative boxes", -5, 40.0f, 0, 5, 0, 0, 5, 40.0f, "totalAmount"},
        {"more boxes used than there are", 3, 40.0f, 9, 5, 3, 3, 5, 40.0f, "usedBoxes"},
        {"negative boxes used", 3, 40.0f, -2, 5, 3, 0, 5, 40.0f, "usedBoxes"},
        {"a time that never ends", 2, 1.0e30f, 0, 5, 2, 0, 5, 40.0f, "deliveryTime"},
        {"a time already run out", 2, -3.5f, 0, 5, 2, 0, 5, 0.0f, nullptr},
        {"a light price below 0", 2, 40.0f, 0, -50, 2, 0, 5, 40.0f, "light"},
    };
    PendingDelivery* d = nullptr;
    for (const SavedLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Counting down (not completed), so nothing of it is dropped or forgotten at the start.
        SaveList({Line(ProductType::Milk, c.boxes, c.ticks, c.light)}, {c.used});
        log.Clear();
        if (d) {
            d = Restart(d);
        } else {
            d = Make();
            engine.Frame();
        }
        ASSERT_EQ(d->productAmounts.size(), 1u);
        const ProductAmounts& line = d->productAmounts[0];
        EXPECT_EQ(line.totalAmount, c.boxesRead);
        EXPECT_EQ(d->UsedBoxes(0), c.usedRead);
        EXPECT_EQ(line.light, c.lightRead);
        EXPECT_FLOAT_EQ(line.deliveryTime, c.ticksRead);
        std::size_t errors = 0;
        for (const auto& l : log.lines()) errors += l.level == LogLevel::Error;
        EXPECT_EQ(errors, c.badField ? 1u : 0u);
        if (c.badField) {
            EXPECT_TRUE(log.ContainsFragment(std::string("PendingDeliveries.list[0].") + c.badField, LogLevel::Error));
        }
    }
}

TEST_F(Deliveries, ALongSavedListIsBoundedAndItsBoxesDropAFewAtATime) {
    SaveList(std::vector<ProductAmounts>(100, Completed(ProductType::Milk, 1)), std::vector<int>(100, 0));
    PendingDelivery* d = Make();
    engine.Frame();
    ASSERT_EQ(d->productAmounts.size(), game::SavedRanges::PendingLines);
    EXPECT_TRUE(log.ContainsFragment("holds 100 lines", LogLevel::Error));
    EXPECT_LE(LyingBoxes().size(), 3u) << "a few boxes in the first frame, not all of them";
    engine.RunFor(10.0);
    EXPECT_EQ(Boxes(ProductType::Milk), static_cast<int>(game::SavedRanges::PendingLines)) << "every kept line's box";
    for (std::size_t i = 0; i < d->productAmounts.size(); ++i) EXPECT_TRUE(d->CanUseBox(static_cast<int>(i)));
}

TEST_F(Deliveries, SpeedingUpWithLight) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts = {Line(ProductType::Milk, 1, 300.0f, 20), Line(ProductType::Eggs, 1, 300.0f, 31)};
    d->Save();
    // Exactly the price of the first line, the boundary case: 20 - 20 = 0 must be accepted.
    Prefs::SetInt("Light", 20);

    d->SpeedUp(true);
    EXPECT_EQ(Prefs::GetInt("Light", 50), 0) << "exactly the price leaves nothing";
    // The press takes the payment and raises this flag, but the line ends at the next tick. While
    // the flag is up, a further press charges nothing.
    EXPECT_TRUE(PendingDelivery::speedUp());
    d->SpeedUp(true);
    EXPECT_EQ(Prefs::GetInt("Light", 50), 0) << "a second press before the tick takes nothing more";
    EXPECT_EQ(bankClicks, 0);
    Ticks(1);
    EXPECT_TRUE(d->productAmounts[0].isCompleted) << "ends at the next tick";
    EXPECT_FALSE(PendingDelivery::speedUp());
    EXPECT_EQ(lightTxt->text, "31");

    // The second line costs 31, so 30 falls one short. The press then clicks the bank button,
    // shows the popup and leaves both the light and the countdown as they were.
    Prefs::SetInt("Light", 30);
    d->SpeedUp(true);
    EXPECT_EQ(bankClicks, 1) << "one light short: the bank";
    EXPECT_TRUE(broke->activeSelf());
    EXPECT_EQ(Prefs::GetInt("Light", 50), 30);
    Ticks(3);
    EXPECT_FALSE(d->productAmounts[1].isCompleted) << "the countdown goes on";
    // Three ordinary ticks, 300 - 3 = 297: the refused press did not shorten the wait.
    EXPECT_EQ(d->productAmounts[1].deliveryTime, 297.0f);
}

TEST_F(Deliveries, ASpeedUpPaidJustBeforeARestartIsKeptWithWhatItCost) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts = {Line(ProductType::Milk, 1, 300.0f, 20), Line(ProductType::Eggs, 1, 300.0f)};
    d->Save();
    Prefs::SetInt("Light", 25);
    Ticks(2);

    d->SpeedUp(true);
    d = Restart(d); // two frames: well before the next tick
    EXPECT_EQ(Prefs::GetInt("Light", 50), 5) << "the light stays spent";
    EXPECT_TRUE(d->productAmounts[0].isCompleted) << "so the delivery it paid for ends at once";
    engine.RunFor(0.1);
    EXPECT_EQ(Boxes(ProductType::Milk), 1);

    // A watched ad's speed-up is kept the same way.
    ASSERT_TRUE(engine.RunUntil([] { return game::AdsManager::Instance()->Is_RewardedReady(); }, 6.0));
    d->SpeedUp(false);
    ASSERT_TRUE(engine.RunUntil([] { return PendingDelivery::speedUp(); }, 10.0));
    ASSERT_FALSE(d->productAmounts[1].isCompleted);
    d = Restart(d);
    EXPECT_TRUE(d->productAmounts[1].isCompleted) << "the ad watched still ends the countdown";
}

TEST_F(Deliveries, NothingIsChargedWhenNoCountdownRuns) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->SpeedUp(true);
    // This test stores no Light of its own, so with nothing charged the read gives its fallback of
    // 50.
    EXPECT_EQ(Prefs::GetInt("Light", 50), 50);
    EXPECT_FALSE(PendingDelivery::speedUp());
    EXPECT_EQ(bankClicks, 0);
}

TEST_F(Deliveries, AWatchedRewardedAdEndsTheCountdownAndCostsNothing) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts = {Line(ProductType::Milk, 1, 300.0f)};
    d->Save();
    // The ad needs time to become ready, so the test waits for it, up to 6 s. Asserted because
    // SpeedUp(false) would have no ad to show otherwise.
    ASSERT_TRUE(engine.RunUntil([] { return game::AdsManager::Instance()->Is_RewardedReady(); }, 6.0));
    d->SpeedUp(false);
    EXPECT_TRUE(game::AdsManager::Instance()->rewardedShowing());
    EXPECT_EQ(Prefs::GetInt("Light", 50), 50) << "an ad costs nothing";
    // 300 ticks take about 100 s, so finishing within 5 s can only come from the ad having been
    // watched.
    ASSERT_TRUE(engine.RunUntil([&] { return d->productAmounts[0].isCompleted; }, 5.0));
}

// Ten boxes for ten drop points, the tightest case without sharing. The boxes come from two lines,
// so points have to be kept apart across lines as well as within one.
TEST_F(Deliveries, TenBoxesNeverShareADropPoint) {
    PendingDelivery* d = Make();
    engine.Frame();
    d->productAmounts = {Line(ProductType::Milk, 6, 0.0f), Line(ProductType::Eggs, 4, 0.0f)};
    d->Save();
    // Long enough for all ten boxes to fall; the assertion below checks the count before pairs are
    // compared.
    engine.RunFor(4.0);
    const auto boxes = LyingBoxes();
    ASSERT_EQ(boxes.size(), 10u);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Vector3 a = boxes[i]->transform()->position();
            const Vector3 b = boxes[j]->transform()->position();
            // Only the distance on the floor counts, so boxes stacked on one point would fail
            // whatever their height. Neighbouring points are 1 m apart, and the 0.5 m limit leaves
            // room for boxes that are not exactly centred.
            EXPECT_GT(glm::length(Vector2(a.x - b.x, a.z - b.z)), 0.5f) << i << " and " << j;
        }
}

} // namespace
