#include "app/Invariants.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/UiBuilder.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/shelves/Shelf.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

constexpr int TestScene = 22;
constexpr double Frame = 1.0 / 60.0;

/// What the checks look at, and no more: a button to press, a loading screen (down), the
/// ground of the store and the pavement with the player on it, and the deliveries with a box of
/// twelve flour and a point to drop it at.
void BuildScene(Scene&) {
    Canvas* hud = UiBuilder::MakeCanvas("HUD", 0);
    UiBuilder::MakeButton("Open", hud->transform(), RectSpec::At({0, 1}, {40, -40}, {240, 120}), "Open");

    GameObject* screen = GameObject::Create("LoadingScreen");
    screen->AddComponent<CanvasGroup>()->alpha = 0.0f;
    screen->AddComponent<game::LoadingScript>();

    GameObject* building = GameObject::Create("Building");
    for (const auto& [name, centre, size] : {std::tuple{"Floor", Vector3{0, -0.1f, 7}, Vector3{16, 0.2f, 14}},
                                             std::tuple{"Pavement", Vector3{0, -0.1f, -3}, Vector3{26, 0.2f, 6}}}) {
        GameObject* ground = GameObject::Create(name, building->transform());
        ground->transform()->SetPosition(centre);
        ground->AddComponent<BoxCollider>()->size = size;
    }
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition({0, 0, 2});
    player->AddComponent<CharacterController>();
    player->AddComponent<FirstPersonController>();

    GameObject* box = GameObject::Create("FlourBox");
    auto* flour = box->AddComponent<game::DeliveryBox>();
    flour->productAmount.myProductType = game::ProductType::Flour;
    for (int i = 0; i < 12; ++i) flour->myObjects.emplace_back(GameObject::Create("Item", box->transform())->transform());
    box->SetActive(false);
    auto* deliveries = GameObject::Create("PendingDelivery")->AddComponent<game::PendingDelivery>();
    deliveries->deliveryBoxes.emplace_back(flour);
    GameObject* drop = GameObject::Create("Drop");
    drop->transform()->SetPosition({0, 0, 10});
    deliveries->boxPos.emplace_back(drop->transform());
}

class InvariantsTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;
    std::unique_ptr<app::Invariants> invariants;

    void SetUp() override {
        SceneManager::Register(TestScene, "InvariantsScene", BuildScene);
        SceneManager::LoadScene(TestScene);
        engine.Frame();
        invariants = std::make_unique<app::Invariants>(engine);
    }

    /// Plays `seconds` of frames, checking after each; what broke, or empty.
    std::string Play(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9 && invariants->broken().empty(); t += Frame) {
            engine.Frame();
            invariants->AfterFrame();
        }
        return invariants->broken();
    }
};

TEST(OwnErrorLines, OnlyTheGamesProgressLinesAtErrorLevel) {
    for (const char* own : {" enable Nextday btn", " check touch mouse  ::  ", "Deliverybox anim: Flour(Clone)", "Day is3",
                            "Day is 0003", "language = Arabic", "Showing MRec", "Mrec Loaded: with: unit_And Ad Info Is x",
                            "...Download Error: timeout", "Using stale data version: 4", "End Edit", "0.5", "1"})
        EXPECT_TRUE(app::IsOwnErrorLine(own)) << own;
    for (const char* other : {"Routine failed: boom", "Scene with build index 9 is not registered", "", "Showing MRec now",
                              "The saved pending deliveries cannot be read (x)", "1.5 s late", "said: Day is3"})
        EXPECT_FALSE(app::IsOwnErrorLine(other)) << other;
}

TEST_F(InvariantsTest, AnErrorLineBreaksButTheGamesOwnProgressLinesDoNot) {
    Log::Error(" enable Nextday btn");
    Log::Warning("Something odd, but only a warning");
    // A text that cannot be translated: its object's name, then why.
    Log::Error("Title");
    Log::Error("No translation row is attached for \"Title\".");
    EXPECT_EQ(Play(1.0), "");
    Log::Error("Routine failed: boom");
    EXPECT_EQ(Play(Frame), "an error was logged: \"Routine failed: boom\"");
    EXPECT_EQ(invariants->brokenFrame(), Time::frameCount());
}

TEST_F(InvariantsTest, CashOrLightChangedByNothingBreaksUnlessAScriptSetIt) {
    Prefs::SetFloat("Cash", 160.0f);
    invariants->Rebase(); // a script's `set`
    EXPECT_EQ(Play(0.5), "");
    Prefs::SetInt("Light", 45);
    EXPECT_EQ(Play(Frame), "cash went from $160.00 to $160.00 and light from 50 to 45 in a frame where nothing that "
                           "pays or earns happened");
}

TEST_F(InvariantsTest, ASpeedUpIsExplainedInWhicheverFrameOfTheCountdownItIsPaid) {
    // One speed-up a line, each paid a frame later into its line's countdown than the one before:
    // over a tick's period one is paid in the very frame of a tick, which spends it at once.
    auto* deliveries = engine.FindObjectOfType<game::PendingDelivery>();
    const int period = static_cast<int>(game::PendingDelivery::TickSeconds / Frame) + 2;
    for (int i = 0; i < period; ++i) {
        game::ProductAmounts line;
        line.myProductType = game::ProductType::Flour;
        line.totalAmount = 1;
        line.deliveryTime = 300.0f;
        line.light = 5;
        deliveries->productAmounts.push_back(line);
    }
    deliveries->Save();
    Prefs::SetInt("Light", 5 * period);
    engine.Frame(); // the countdown starts
    invariants->Rebase();
    for (int wait = 0; wait < period; ++wait) {
        SCOPED_TRACE(wait);
        const std::int32_t running = deliveries->currentIndex;
        ASSERT_EQ(Play(wait * Frame), "");
        deliveries->SpeedUp(true);
        ASSERT_EQ(Play(Frame), "");
        for (int frames = 0; deliveries->currentIndex == running && frames < period; ++frames) ASSERT_EQ(Play(Frame), "");
        ASSERT_EQ(deliveries->currentIndex, running + 1) << "the line ended at the next tick";
    }
    EXPECT_EQ(Prefs::GetInt("Light", 50), 0);
    // Light taken while a line merely counts down is still no speed-up.
    ASSERT_EQ(Play(game::PendingDelivery::TickSeconds), "");
    Prefs::SetInt("Light", 10);
    EXPECT_NE(Play(Frame), "");
}

TEST_F(InvariantsTest, ASpeedUpSpentInTheFrameTheLineBeforeIsForgottenIsExplained) {
    // The random player once stocked the box of the line before the running one in the very frame
    // its speed-up was paid and spent: the used line is forgotten and the running one moves up a
    // place. Each line's box is used a frame later into the next line's countdown than the one
    // before, so over a tick's period one is used in the frame of a tick.
    auto* deliveries = engine.FindObjectOfType<game::PendingDelivery>();
    const int period = static_cast<int>(game::PendingDelivery::TickSeconds / Frame) + 2;
    for (int i = 0; i <= period + 1; ++i) {
        game::ProductAmounts line;
        line.myProductType = game::ProductType::Flour;
        line.totalAmount = 1;
        line.deliveryTime = i == 0 ? 1.0f : 300.0f;
        line.light = 5;
        deliveries->productAmounts.push_back(line);
    }
    deliveries->Save();
    Prefs::SetInt("Light", 5 * period);
    engine.Frame(); // the countdown starts
    invariants->Rebase();
    for (int frames = 0; deliveries->currentIndex == 0 && frames < period; ++frames) ASSERT_EQ(Play(Frame), "");
    game::Shelf shelf;
    shelf.isOccupied = true;
    for (int wait = 0; wait < period; ++wait) {
        SCOPED_TRACE(wait);
        const int delivered = deliveries->currentIndex - 1;
        for (int frames = 0; !deliveries->CanUseBox(delivered) && frames < 300; ++frames) ASSERT_EQ(Play(Frame), "");
        ASSERT_TRUE(deliveries->CanUseBox(delivered)) << "the line before the running one has its box";
        ASSERT_EQ(Play(1.0 + wait * Frame), ""); // its dropping is over, so using it forgets the line
        const std::int32_t lines = static_cast<std::int32_t>(deliveries->productAmounts.size());
        const long long spent = game::PendingDelivery::SpeedUpsSpent;
        // The box's twelve flour onto a shelf, and the running line sped up, in one frame.
        ASSERT_TRUE(deliveries->MarkBoxUsed(delivered));
        shelf.currentItemIndex += 12;
        Prefs::SetString("Rack1ShelfDataTest", game::SaveCodec::Encode(shelf));
        deliveries->SpeedUp(true);
        ASSERT_EQ(static_cast<std::int32_t>(deliveries->productAmounts.size()), lines - 1) << "the used line is forgotten";
        ASSERT_EQ(Play(Frame), "");
        for (int frames = 0; game::PendingDelivery::SpeedUpsSpent == spent && frames < period; ++frames)
            ASSERT_EQ(Play(Frame), "");
        ASSERT_EQ(game::PendingDelivery::SpeedUpsSpent, spent + 1) << "the line ended at the next tick";
    }
    EXPECT_EQ(Prefs::GetInt("Light", 50), 0);
    EXPECT_EQ(Play(game::PendingDelivery::TickSeconds + app::InvariantItemSettleSeconds), "");
}

TEST_F(InvariantsTest, ALoadingScreenUpForMoreThanFifteenSecondsBreaks) {
    GameObject::Find("LoadingScreen")->GetComponent<CanvasGroup>()->alpha = 1.0f;
    EXPECT_EQ(Play(app::InvariantStuckSeconds - 0.1), "");
    EXPECT_NE(Play(0.2).find("the loading screen has been up for 15 s"), std::string::npos) << invariants->broken();
}

TEST_F(InvariantsTest, NothingToPressForMoreThanFifteenSecondsBreaks) {
    GameObject::Find("HUD/Open")->SetActive(false);
    EXPECT_EQ(Play(app::InvariantStuckSeconds - 0.6), "");
    EXPECT_EQ(Play(1.2), "nothing on the screen has taken a press for 15 s: the player can only quit");
}

TEST_F(InvariantsTest, ItemsThatAppearOnAShelfWithoutAnOrderBreakOnceTheSaveHasSettled) {
    game::Shelf shelf;
    shelf.isOccupied = true;
    shelf.currentItemIndex = 12;
    Prefs::SetString("Rack1ShelfDataShelf1", game::SaveCodec::Encode(shelf));
    // A box emptied onto a shelf is saved with its shelf, and its delivery line a tick later.
    EXPECT_EQ(Play(app::InvariantItemSettleSeconds - 0.1), "");
    const std::string broken = Play(0.2);
    EXPECT_NE(broken.find("the save holds 12 items on shelves and in boxes, but the orders and sales leave 0: 12 made"),
              std::string::npos)
        << broken;
}

TEST_F(InvariantsTest, ThePlayerOffTheGroundOfStoreAndPavementBreaks) {
    Transform* player = GameObject::Find("Player")->transform();
    for (const Vector3 inside : {Vector3{7.5f, 0, 13.5f}, Vector3{-13.5f, 0, -5.5f}}) {
        player->SetPosition(inside);
        EXPECT_EQ(Play(Frame), "") << inside.x;
    }
    player->SetPosition({-14.5f, 0, -5.5f}); // past the pavement's west end
    EXPECT_EQ(Play(Frame).rfind("the player is outside the world, at (-14.5", 0), 0u) << invariants->broken();
}

TEST_F(InvariantsTest, ARestartThatReadsBackAnythingElseBreaks) {
    Prefs::SetString("MarketName", "CORNER");
    invariants->BeforeRestart();
    EXPECT_EQ(invariants->AfterRestart(), "");
    const struct {
        const char* key;
        const char* readBack; ///< what the file gave back
        std::string broken;
    } cases[] = {
        {"MarketName", "CORN", "the restart read back \"MarketName\" = \"CORN\" (string) instead of \"CORNER\" (string)"},
        {"UserName", "Rita", "the restart read back \"UserName\" = \"Rita\" (string), which was not saved"},
    };
    for (const auto& c : cases) {
        app::Invariants check(engine);
        check.BeforeRestart();
        const std::string kept = Prefs::GetString(c.key);
        Prefs::SetString(c.key, c.readBack);
        EXPECT_EQ(check.AfterRestart(), c.broken);
        Prefs::SetString(c.key, kept);
    }
}

} // namespace
