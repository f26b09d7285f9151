#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/customers/ManMovement.hpp"
#include "game/scenes/Scenes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace
