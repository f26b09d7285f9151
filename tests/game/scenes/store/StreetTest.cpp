/*
 * Walks the player through the store's world with held keys and checks its limits: the pavement's
 * edges, the return to the door after a fall, and furniture that keeps the camera out. Place sets
 * the start, and Hold then walks while sampling every frame, because a brief dip or a moment
 * inside a shelf would not show in the final position. The last test walks nowhere and compares
 * the layers that two cameras draw.
 */
#include "engine/core/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "game/core/SharedPref.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/support/StoreFixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

using namespace engine;
using namespace game;

namespace {

/// The store's world walked with the keyboard.
class StoreWorld : public test::NamedStore {
protected:
    void Place(Vector3 feet, float yaw) {
        player->transform()->SetPosition(feet);
        player->transform()->SetLocalRotation(math::Euler(0.0f, yaw, 0.0f));
        engine.Frame();
    }

    /// Holds `key` for `seconds`, noting the lowest the player's feet and camera ever were and
    /// the nearest the camera came to the inside of `furniture` (negative: inside it).
    struct Trace {
        // Starts far above any real value, so the first sample always replaces it. The furniture
        // distance stays at 1e9 when no furniture is given.
        float lowestFeet = 1e9f;
        float nearestToFurniture = 1e9f;
    };
    Trace Hold(engine::Key key, double seconds, GameObject* furniture = nullptr) {
        Trace trace;
        input.QueueKey(key, true);
        // Time is read from the engine's clock, which is the one the frames are stepped by.
        const double end = engine.clock().NowSeconds() + seconds;
        while (engine.clock().NowSeconds() < end) {
            engine.Frame();
            trace.lowestFeet = std::min(trace.lowestFeet, player->transform()->position().y);
            if (furniture) trace.nearestToFurniture = std::min(trace.nearestToFurniture, CameraClearance(furniture));
        }
        input.QueueKey(key, false);
        engine.Frame();
        return trace;
    }

    /// How far the camera is outside the nearest drawn part of `furniture` (negative: inside).
    float CameraClearance(GameObject* furniture) {
        const Vector3 eye = player->camera()->transform()->position();
        float nearest = 1e9f;
        for (MeshRenderer* r : furniture->GetComponentsInChildren<MeshRenderer>()) {
            const auto [lo, hi] = r->WorldBounds();
            // For each axis, positive is how far the eye lies beyond the box and negative how deep
            // it is within. With a box from 0 to 1 on every axis, an eye at (1.3, 0.5, 0.5) gives
            // (0.3, -0.5, -0.5), a distance of 0.3. An eye at (0.9, 0.5, 0.5) gives (-0.1, -0.5,
            // -0.5), so the distance is 0 and the result is -0.1, the depth behind the nearest
            // face.
            const Vector3 outside = glm::max(glm::max(lo - eye, eye - hi), Vector3(-1e9f));
            const float distance = glm::length(glm::max(outside, Vector3(0.0f)));
            const float inside = std::min(0.0f, std::max({outside.x, outside.y, outside.z}));
            nearest = std::min(nearest, distance > 0.0f ? distance : inside);
        }
        return nearest;
    }
};

TEST_F(StoreWorld, ThePavementHasSolidEdgesAllRound) {
    // Feet on the pavement (the store's front is z = 0, the kerb z = -6, its ends x = +-13).
    const struct {
        const char* what;
        Vector3 start;
        // Yaw 0 faces the store (+z), 90 faces east (+x) and 180 the road, so S at yaw 0 backs
        // towards the road and 135 heads for the corner between road and east end.
        float yaw;
        engine::Key key;
    } walks[] = {
        {"backwards off the pavement by the bin", {2.6f, 0.0f, -4.5f}, 0.0f, engine::Key::S},
        {"straight over the kerb west of the door", {-6.0f, 0.0f, -3.0f}, 180.0f, engine::Key::W},
        {"off the west end", {-10.0f, 0.0f, -3.0f}, -90.0f, engine::Key::W},
        {"off the east end", {10.0f, 0.0f, -3.0f}, 90.0f, engine::Key::W},
        {"into the corner by the road, east", {11.0f, 0.0f, -4.5f}, 135.0f, engine::Key::W},
        {"past the store's side, into the neighbour", {11.0f, 0.0f, -1.0f}, 0.0f, engine::Key::W},
    };
    for (const auto& walk : walks) {
        Place(walk.start, walk.yaw);
        // Every start is 3 m or less from the edge it heads for, so five seconds leave plenty of
        // time to push against it.
        const Trace trace = Hold(walk.key, 5.0);
        const Vector3 at = player->transform()->position();
        EXPECT_GT(trace.lowestFeet, -0.3f) << walk.what;
        // The 0.05 here and below is slack around the edges themselves: -6 for the kerb, 13 for
        // the ends and 0 for the shop fronts.
        EXPECT_GE(at.z, -6.05f) << walk.what;
        EXPECT_LE(std::abs(at.x), 13.05f) << walk.what;
        EXPECT_LE(at.z, 0.05f) << walk.what << ": outside means in front of the fronts";
    }
}

TEST_F(StoreWorld, APlayerBelowTheFloorIsPutBackAtTheDoor) {
    // Far below the floor and also well outside the pavement, so only being put back can bring the
    // player near the door.
    Place({30.0f, -20.0f, -30.0f}, 90.0f);
    engine.Frame();
    const Vector3 door = Find("Door Return Point")->transform()->position();
    EXPECT_LT(glm::length(player->transform()->position() - door), 0.3f);
    EXPECT_TRUE(log.Contains("The player fell out of the world and is back at the door."));
    // Fall speed left over from before the return would show within this second as the player
    // sinking through the floor.
    engine.RunFor(1.0);
    EXPECT_NEAR(player->transform()->position().y, 0.0f, 0.1f) << "stands on the floor, the fall forgotten";
    EXPECT_GT(Hold(engine::Key::W, 1.0).lowestFeet, -0.1f);
}

TEST_F(StoreWorld, TheCameraNeverGoesIntoTheFurniture) {
    // Near plane 0.1 m: closer than that, the camera sees inside.
    const struct {
        const char* path;
        Vector3 start;
        // The second walk at LockedSlot1 comes in at a slant, where the player can slide along a
        // side instead of stopping square in front of it.
        float yaw;
    } walks[] = {
        {"Shelves/Shelf1", {-5.6f, 0.0f, 11.3f}, 0.0f},
        {"Locked Slots/LockedSlot1", {-5.6f, 0.0f, 6.6f}, 0.0f},
        {"Locked Slots/LockedSlot1", {-4.0f, 0.0f, 6.6f}, -40.0f},
        {"Locked Slots/LockedSlot2", {-2.6f, 0.0f, 10.6f}, 180.0f},
        {"Checkout Counter", {5.0f, 0.0f, 1.4f}, 0.0f},
        {"Checkout Counter", {7.5f, 0.0f, 3.0f}, -90.0f},
        {"Laptop Desk", {-5.5f, 0.0f, 3.0f}, -90.0f},
    };
    for (const auto& walk : walks) {
        GameObject* furniture = Find(walk.path);
        ASSERT_NE(furniture, nullptr) << walk.path;
        Place(walk.start, walk.yaw);
        const Trace trace = Hold(engine::Key::W, 3.0, furniture);
        // Compared with the camera's own near plane, so the demand follows if that distance is
        // changed.
        EXPECT_GE(trace.nearestToFurniture, player->camera()->nearClipPlane) << walk.path << " from " << walk.start.x
                                                                              << ", " << walk.start.z;
    }
}

TEST_F(StoreWorld, TheCheckoutCameraLeavesOutTheTutorialPointersThePlayerSees) {
    // The counter's pointer hangs a metre before the checkout camera, across the customer.
    auto* checkout = Find("Checkout Counter/Checkout Camera")->GetComponent<Camera>();
    Camera* eye = player->camera();
    for (const char* path : {"Checkout Counter/Counter Pointer", "Laptop Desk/Laptop Pointer"}) {
        GameObject* pointer = Find(path);
        ASSERT_NE(pointer, nullptr) << path;
        pointer->SetActive(true);
        for (MeshRenderer* part : pointer->GetComponentsInChildren<MeshRenderer>()) {
            // A layer number picks one bit of the mask: layer 5 gives 1 << 5 = 32. Each part is
            // tested by itself because the layer belongs to the single object, so one part on
            // another layer would still show up in the checkout view.
            const std::uint32_t bit = 1u << part->gameObject()->layer;
            EXPECT_EQ(checkout->cullingMask & bit, 0u) << path << "/" << part->gameObject()->name;
            EXPECT_NE(eye->cullingMask & bit, 0u) << path << "/" << part->gameObject()->name;
        }
    }
}

} // namespace
