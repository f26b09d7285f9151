#include "app/PressableWidgets.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/UiBuilder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int TestScene = 21;

/// Widgets a finger can press and widgets it cannot, side by side.
void BuildScene(Scene&) {
    Canvas* hud = UiBuilder::MakeCanvas("HUD", 0);
    Transform* root = hud->transform();
    UiBuilder::MakeButton("Open", root, RectSpec::At({0, 1}, {40, -40}, {240, 120}), "Open");
    UiBuilder::MakeSlider("Level", root, RectSpec::Centered({600, 60}, {0, -450}), 0.0f, 10.0f);
    UiBuilder::MakeButton("Locked", root, RectSpec::At({1, 1}, {-40, -40}, {240, 120}), "")->interactable = false;
    UiBuilder::MakeButton("Offscreen", root, RectSpec::Centered({200, 100}, {5000, 0}), "");
    // A button under a panel that takes the touches, a half-covered one, one in a hidden group.
    UiBuilder::MakeButton("Covered", root, RectSpec::Centered({200, 100}, {-400, 0}), "");
    UiBuilder::MakeButton("Half Covered", root, RectSpec::Centered({200, 100}, {400, 0}), "");
    UiBuilder::MakePanel("Sheet", root, RectSpec::Centered({420, 300}, {-400, 0}));
    UiBuilder::MakePanel("Half Sheet", root, RectSpec::Centered({120, 300}, {350, 0}));
    Image* faded = UiBuilder::MakePanel("Faded", root, RectSpec::Centered({300, 300}, {0, 300}));
    faded->raycastTarget = false;
    faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.0f;
    UiBuilder::MakeButton("Ghost", faded->transform(), RectSpec::Stretch(), "");
}

class PressableWidgetsTest : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    LogCapture quiet;
    Engine engine;

    void SetUp() override {
        SceneManager::Register(TestScene, "PressableScene", BuildScene);
        SceneManager::LoadScene(TestScene);
        engine.Frame();
    }

    std::vector<std::string> Paths(std::size_t limit = SIZE_MAX) {
        std::vector<std::string> paths;
        for (const app::PressableWidget& w : app::PressableWidgets(engine.GetService<EventSystem>(), limit))
            paths.push_back(app::ObjectPath(w.object));
        return paths;
    }
};

TEST_F(PressableWidgetsTest, OnlyWhatAFingerCanReachAndOperate) {
    const std::vector<std::string> found = Paths();
    EXPECT_EQ(found, (std::vector<std::string>{"HUD/Open", "HUD/Level", "HUD/Half Covered"}));
    // The point given is one where a press reaches the widget itself.
    EventSystem& events = engine.GetService<EventSystem>();
    for (const app::PressableWidget& w : app::PressableWidgets(events))
        EXPECT_EQ(EventSystem::FindHandler(events.RaycastTop(w.pixel)->gameObject()), w.handler) << app::ObjectPath(w.object);
    EXPECT_EQ(Paths(1), (std::vector<std::string>{"HUD/Open"}));
}

TEST_F(PressableWidgetsTest, APathNamesTheFirstObjectOfThatNameAtEachStep) {
    GameObject* open = app::FindObjectAtPath("HUD/Open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(app::ObjectPath(open), "HUD/Open");
    // A second object of the same name: the path still names the first.
    UiBuilder::MakeButton("Open", GameObject::Find("HUD")->transform(), RectSpec::Centered({10, 10}, {0, 0}), "");
    EXPECT_EQ(app::FindObjectAtPath("HUD/Open"), open);
    EXPECT_EQ(app::FindObjectAtPath("HUD/Nothing"), nullptr);
    EXPECT_EQ(app::FindObjectAtPath("HUD//Open"), nullptr);
}

} // namespace
