#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "game/frontend/ButtonClickSound.hpp"
#include "game/scenes/Scenes.hpp"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Every button of the menu and the store clicks: a button added to a scene later without its
// click is caught here.
TEST(Scenes, EveryButtonOfEveryScreenClicks) {
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    game::RegisterScenes();
    for (int scene : {game::MenuScene, game::StoreScene}) {
        SceneManager::LoadScene(scene);
        engine.Frame();
        ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), scene);
        int buttons = 0;
        for (GameObject* root : SceneManager::GetActiveScene()->GetRootGameObjects())
            for (Button* button : root->GetComponentsInChildren<Button>(true)) {
                ++buttons;
                EXPECT_NE(button->GetComponent<game::ButtonClickSound>(), nullptr)
                    << "scene " << scene << ": " << button->gameObject()->name;
            }
        EXPECT_GT(buttons, 5) << "scene " << scene;
    }
}

} // namespace
