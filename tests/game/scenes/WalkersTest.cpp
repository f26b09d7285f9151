#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/customers/ManMovement.hpp"
#include "game/scenes/Scenes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace engine;

namespace {

// The store as the game builds it: a minute of passers-by, who walk their loops along the
// pavement and never come near the glass front (z = 0) and its door. (Their lanes are 4.4 m and
// more out; passing one another the crowd may push them a metre or so aside.)
TEST(Walkers, WalkTheStreetAndNeverEnterTheStore) {
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    game::RegisterScenes();
    SceneManager::LoadScene(game::StoreScene);
    engine.Frame();
    std::vector<game::ManMovement*> walkers;
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        for (auto* w : root->GetComponentsInChildren<game::ManMovement>()) walkers.push_back(w);
    ASSERT_GE(walkers.size(), 2u);

    std::vector<float> minX(walkers.size(), std::numeric_limits<float>::max());
    std::vector<float> maxX(walkers.size(), std::numeric_limits<float>::lowest());
    float nearestFront = std::numeric_limits<float>::lowest();
    std::vector<int> pauses(walkers.size(), 0);
    std::vector<bool> waiting(walkers.size(), false);
    engine.RunUntil(
        [&] {
            for (std::size_t i = 0; i < walkers.size(); ++i) {
                const Vector3 p = walkers[i]->transform()->position();
                minX[i] = std::min(minX[i], p.x);
                maxX[i] = std::max(maxX[i], p.x);
                nearestFront = std::max(nearestFront, p.z);
                if (walkers[i]->isWaiting && !waiting[i]) ++pauses[i];
                waiting[i] = walkers[i]->isWaiting;
            }
            return false;
        },
        60.0);
    EXPECT_LT(nearestFront, -2.5f) << "a walker came towards the door";
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_GT(maxX[i] - minX[i], 4.0f) << "walker " << i << " walks along the street";
        EXPECT_GE(pauses[i], 6) << "walker " << i << " goes on round its loop";
    }
}

// A player standing in the passers-by's lane by the kerb, then walking along it against them:
// they step round the player's body (theirs and the player's radii add to 0.6 m) and go on
// round their loops.
TEST(Walkers, KeepRoundThePlayerInTheirWay) {
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    Prefs::SetString("MarketName", "CORNER SHOP");
    game::RegisterScenes();
    SceneManager::LoadScene(game::StoreScene);
    engine.Frame();
    engine.Frame();
    auto* player = engine.FindObjectOfType<FirstPersonController>();
    ASSERT_NE(player, nullptr);
    auto* body = player->GetComponent<CharacterController>();
    ASSERT_NE(body, nullptr);
    std::vector<game::ManMovement*> walkers;
    for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
        for (auto* w : root->GetComponentsInChildren<game::ManMovement>()) walkers.push_back(w);
    ASSERT_GE(walkers.size(), 2u);

    // On the kerb lane, where every walker passes.
    Vector3 at{7.0f, 0.0f, -5.4f};
    player->transform()->SetPosition(at);
    float nearest = std::numeric_limits<float>::max();
    std::vector<int> pauses(walkers.size(), 0);
    std::vector<bool> waiting(walkers.size(), false);
    double elapsed = 0.0;
    engine.RunUntil(
        [&] {
            elapsed += 1.0 / 60.0;
            // After half a minute the player walks the lane eastwards and back, slower than they.
            if (elapsed > 30.0) {
                const float x = 7.0f + 3.0f * std::sin(static_cast<float>(elapsed - 30.0) * 0.3f);
                body->Move({x - at.x, -0.01f, 0.0f}); // bumping into whoever is there, as walking does
                at.x = x;
            }
            const Vector3 p = player->transform()->position();
            for (std::size_t i = 0; i < walkers.size(); ++i) {
                const Vector3 w = walkers[i]->transform()->position();
                const float d = glm::length(Vector2(w.x - p.x, w.z - p.z));
                nearest = std::min(nearest, d);
                if (walkers[i]->isWaiting && !waiting[i]) ++pauses[i];
                waiting[i] = walkers[i]->isWaiting;
            }
            return false;
        },
        60.0);
    EXPECT_GT(nearest, 0.5f) << "a walker walked through the player";
    // Held up a moment, not for good: they go round their loops about as often as on a clear pavement.
    for (std::size_t i = 0; i < walkers.size(); ++i) EXPECT_GE(pauses[i], 5) << "walker " << i << " still goes round";
}

} // namespace
