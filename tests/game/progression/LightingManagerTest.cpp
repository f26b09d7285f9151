#include "engine/core/Engine.hpp"
#include "game/progression/LightingManager.hpp"

#include <gtest/gtest.h>

using namespace engine;
using game::LightingManager;

TEST(LightingManager, InstanceIsTheLatestCreatedAndEmptiesWhenItGoes) {
    Engine engine;
    EXPECT_EQ(LightingManager::Instance(), nullptr);
    auto* day = GameObject::Create("Lighting")->AddComponent<LightingManager>();
    EXPECT_EQ(LightingManager::Instance(), day);
    EXPECT_FALSE(day->CanStart);
    Destroy(day->gameObject());
    engine.Frame();
    EXPECT_EQ(LightingManager::Instance(), nullptr);
}
