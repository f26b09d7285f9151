/*
 * Each test gets its own engine and managers from SetUp, which also registers the menu under scene
 * index 2 without loading it. A test may then change Prefs, calls Open, and reaches widgets by
 * their path below MenuCanvas. The lookup helpers all go through At and use its result directly,
 * so they need an opened menu and a path that exists.
 */
#pragma once

// Shared by the menu suites: the real menu scene, built as the game builds it, on a stepped
// engine with a fresh save, a log and analytics capture, and the managers that outlive it.

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/ButtonClickSound.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/AgeAndGender.hpp"
#include "game/frontend/MainMenuUIHandler.hpp"
#include "game/frontend/SelectAvatars.hpp"
#include "game/scenes/MenuScene.hpp"
#include "game/services/AdsManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

namespace menu_test {

using namespace engine;

class Menu : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the captures go first, then the engine, and the
    // scoped preferences last. Keep prefs above engine so that they outlast it.
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    AnalyticsCapture analytics;
    game::AdsManager* ads = nullptr;

    // The latency variable is set before the ads manager exists, so it is in place whenever the
    // manager reads it.
    void SetUp() override {
        ::setenv("SUPERMARKET_ADS_LATENCY_SECONDS", "0.5", 1);
        {
            // Held to the end of the block, so the sound manager already has its generated sounds
            // when the hold is released.
            DeferLifecycle hold;
            ads = GameObject::Create("AdsManager")->AddComponent<game::AdsManager>();
            auto* sound = GameObject::Create("SoundManager")->AddComponent<game::SoundManager>();
            sound->UseGeneratedSounds();
        }
        SceneManager::Register(2, "Menu", game::BuildMenuScene);
    }
    void TearDown() override { ::unsetenv("SUPERMARKET_ADS_LATENCY_SECONDS"); }

    // Can be called again within a test to act as a restart: the scene is rebuilt while the
    // preferences and managers stay.
    void Open() {
        SceneManager::LoadScene(2);
        engine.Frame(); // built at the end of this frame
        engine.Frame(); // started
    }
    // An empty path gives the canvas itself. An unknown path records a test failure and gives
    // null, while a missing canvas gives null without a failure of its own.
    GameObject* At(const std::string& path) {
        GameObject* canvas = GameObject::Find("MenuCanvas");
        if (!canvas || path.empty()) return canvas;
        Transform* node = canvas->transform()->Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? node->gameObject() : nullptr;
    }
    Text* Label(const std::string& path) { return At(path)->GetComponent<Text>(); }
    void Click(const std::string& path) { At(path)->GetComponent<Button>()->onClick.Invoke(); }
    bool Active(const std::string& path) { return At(path)->activeInHierarchy(); }
    InputField* Name() { return At("ProfilePopup/Panel/NameField")->GetComponent<InputField>(); }
    // Counts from 1, unlike the saved avatar number, which counts from 0.
    std::string Avatar(int i) { return "ProfilePopup/Panel/AvatarList/Viewport/Content/Avatar" + std::to_string(i); }
};

} // namespace menu_test
