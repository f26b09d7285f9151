/*
 * Checks how game code reaches the player's handler and how pending deliveries reach the
 * preferences. The static PlayerHandler accessors read the handler in the running scene, so they
 * give null without one and otherwise hand back what its fields hold. PendingDelivery is tested
 * through storage: its list is filled in memory, Save writes it, and the stored record is then
 * decoded on its own to see that nothing was lost.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDelivery.hpp"
#include "game/delivery/PlayerHandler.hpp"

#include <gtest/gtest.h>

using namespace engine;
using game::PlayerHandler;

namespace {

TEST(PlayerHandler, AccessorsReadTheScenesHandlerAndNeverMakeOne) {
    Engine engine;
    EXPECT_EQ(PlayerHandler::FCP(), nullptr);
    EXPECT_EQ(PlayerHandler::CurrentDeliveryBox(), nullptr);
    // Asked after the two accessors have run, so a handler made on demand by either of them would
    // be found here.
    EXPECT_EQ(engine.FindObjectOfType<PlayerHandler>(), nullptr);

    GameObject* player = GameObject::Create("Player");
    auto* handler = player->AddComponent<PlayerHandler>();
    auto* fpc = player->AddComponent<FirstPersonController>();
    GameObject* cam = GameObject::Create("BoxCam", player->transform());
    GameObject* hold = GameObject::Create("BoxPos", player->transform());
    handler->fpc = fpc;
    handler->boxCam = cam;
    handler->boxPosT = hold->transform();
    EXPECT_EQ(PlayerHandler::FCP(), fpc);
    EXPECT_EQ(PlayerHandler::BoxCam(), cam);
    EXPECT_EQ(PlayerHandler::BoxPosT(), hold->transform());
    EXPECT_EQ(PlayerHandler::CurrentDeliveryBox(), nullptr);

    auto* box = GameObject::Create("Box")->AddComponent<game::DeliveryBox>();
    handler->currentDeliveryBox = box;
    EXPECT_EQ(PlayerHandler::CurrentDeliveryBox(), box);
    Destroy(box->gameObject());
    // The box is looked at one frame after Destroy, which gives the destruction time to complete.
    engine.Frame();
    EXPECT_EQ(PlayerHandler::CurrentDeliveryBox(), nullptr) << "a destroyed box is no longer held";
}

TEST(PendingDelivery, SaveStoresTheWholeListInTheListEncoding) {
    ScopedPrefs prefs;
    Engine engine;
    auto* pending = game::PendingDelivery::Instance();
    game::ProductAmounts line;
    line.totalAmount = 3;
    line.deliveryTime = 60;
    pending->productAmounts = {line, line};
    pending->productAmounts[1].isCompleted = true;
    pending->Save();
    const auto stored = game::SaveCodec::GetRecordList<game::ProductAmounts>("PendingDeliveries", {});
    ASSERT_TRUE(stored.value);
    ASSERT_EQ(stored.value->size(), 2u);
    EXPECT_FLOAT_EQ((*stored.value)[0].deliveryTime, 60.0f);
    EXPECT_TRUE((*stored.value)[1].isCompleted);
    // rfind from position 0 can match only at the very start, so a result of 0 means the text
    // begins with the list wrapper.
    EXPECT_EQ(Prefs::GetString("PendingDeliveries").rfind("{\"list\":[", 0), 0u);
}

} // namespace
