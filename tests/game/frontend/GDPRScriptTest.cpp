/*
 * Loads a consent scene whose only object is the GDPRScript and checks that it logs a warning and
 * replaces the scene with build index 1 without any input.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/frontend/GDPRScript.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(GDPRScript, MovesStraightOnToTheLoadingScene) {
    Engine engine;
    LogCapture log;
    SceneManager::Register(0, "Consent", [](Scene&) { GameObject::Create("GDPR")->AddComponent<game::GDPRScript>(); });
    SceneManager::Register(1, "Loading", [](Scene&) {});
    SceneManager::LoadScene(0);
    engine.Frame();
    // The second frame leaves room for the scene change that the script asks for.
    engine.Frame();
    EXPECT_TRUE(log.Contains("OnShowForm ,moving  on next  scene"));
    EXPECT_TRUE(log.ContainsFragment("OnShowForm", LogLevel::Warning));
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_EQ(SceneManager::sceneCount(), 1) << "scene 0 is replaced";
}

} // namespace
