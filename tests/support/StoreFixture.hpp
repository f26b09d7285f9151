/*
 * Loads the store scene for each test and hands the test body the engine, its input system and the
 * player controller found in the scene.
 */
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Scene.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SharedPref.hpp"
#include "game/scenes/Scenes.hpp"
#include "game/scenes/StoreScene.hpp"
#include "tests/support/ScenePath.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace test {

/// The store scene with its shop already named, three frames in, the player at its start.
class NamedStore : public ::testing::Test {
protected:
    // Declared before `engine`, so this and the log capture are built first and destroyed after
    // it.
    engine::ScopedPrefs prefs;
    engine::LogCapture log;
    engine::Engine engine;
    engine::InputSystem& input = engine.GetService<engine::InputSystem>();
    engine::FirstPersonController* player = nullptr;

    void SetUp() override {
        engine::SceneManager::Register(game::StoreScene, "Store", game::BuildStoreScene);
        // Stored before the load, so the name is in place whenever the scene builder runs.
        engine::Prefs::SetString(game::SharedPref::MarketName, "CORNER SHOP");
        engine::SceneManager::LoadScene(game::StoreScene);
        for (int i = 0; i < 3; ++i) engine.Frame();
        player = engine.FindObjectOfType<engine::FirstPersonController>();
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use `player`
        // without a null check.
        ASSERT_NE(player, nullptr);
    }

    engine::GameObject* Find(std::string_view path) { return FindByPath(engine, path); }
};

} // namespace test
