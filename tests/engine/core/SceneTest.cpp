#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Marker : public Component {
public:
    void Awake() override { g_events.push_back("Awake " + name()); }
    void OnDestroy() override { g_events.push_back("OnDestroy " + name()); }
};

class Scenes : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        // The builders run later, when a scene is loaded, so each captures its index by value; the
        // loop variable is gone by then.
        for (int i = 0; i < 3; ++i)
            SceneManager::Register(i, "Scene" + std::to_string(i), [i](Scene&) {
                GameObject::Create("Root" + std::to_string(i))->AddComponent<Marker>();
            });
        SceneManager::activeSceneChanged().AddListener([](SceneInfo from, SceneInfo to) {
            g_events.push_back("changed " + from.name + " -> " + to.name + " " + std::to_string(to.buildIndex));
        });
    }
    Engine engine;
    LogCapture log;

    std::size_t Warnings(std::string_view fragment) const {
        return static_cast<std::size_t>(std::count_if(log.lines().begin(), log.lines().end(), [&](const auto& line) {
            return line.level == LogLevel::Warning && line.text.find(fragment) != std::string::npos;
        }));
    }
};

TEST_F(Scenes, AProgramAskedToStopBuildsNoMoreScenes) {
    SceneManager::LoadScene(1);
    StopRequest::Raise();
    engine.Frame();
    engine.Frame();
    // The request is raised through a static call, not on this engine, so it must be cleared
    // before the last step and before other tests run.
    StopRequest::Clear();
    EXPECT_TRUE(g_events.empty()) << "a load requested before the stop is not started";
    EXPECT_EQ(GameObject::Find("Root1"), nullptr);
    engine.Frame();
    EXPECT_NE(GameObject::Find("Root1"), nullptr) << "the request itself is kept";
}

TEST_F(Scenes, SingleLoadReplacesTheSceneAtTheEndOfTheFrame) {
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled");
    engine.Frame();
    EXPECT_EQ(g_events, (std::vector<std::string>{"Awake Root1", "changed Untitled -> Scene1 1"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_NE(GameObject::Find("Root1"), nullptr);

    g_events.clear();
    SceneManager::LoadScene(2);
    engine.Frame();
    // The old scene is torn down before the new one wakes, and the change is announced last.
    EXPECT_EQ(g_events, (std::vector<std::string>{"OnDestroy Root1", "Awake Root2", "changed Scene1 -> Scene2 2"}));
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(GameObject::Find("Root1"), nullptr);
}

TEST_F(Scenes, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    auto op = SceneManager::LoadSceneAsync(2);
    op->allowSceneActivation = false;
    bool resumed = false;
    // Started without a host component, so no object's lifetime limits it. The shared pointer
    // parameter keeps the operation alive during the wait.
    Routines::Start([](std::shared_ptr<AsyncOperation> o, bool& r) -> Task {
        co_await *o;
        r = true;
    }(op, resumed));
    engine.RunFor(0.5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(g_events.empty()); // built, but nothing woke
    EXPECT_EQ(GameObject::Find("Root2"), nullptr);
    // Setting the flag does nothing by itself; the next frame activates the scene.
    op->allowSceneActivation = true;
    engine.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Scene2");
    engine.Frame();
    EXPECT_TRUE(resumed);
}

// A routine on a scene object that holds its load back for `seconds`, then lets it in.
class HeldLoad : public Component {
public:
    Task Load(int buildIndex, float seconds) {
        auto operation = SceneManager::LoadSceneAsync(buildIndex);
        operation->allowSceneActivation = false;
        co_await WaitForSeconds{seconds};
        operation->allowSceneActivation = true;
    }
};

TEST_F(Scenes, ALoadNobodyCanLetInAnyMoreIsDroppedAndLaterLoadsGoOn) {
    SceneManager::LoadScene(1);
    engine.Frame();
    // Two loads from one object of scene 1: the first replaces that scene, and with it the
    // routine of the second, which then can never be let in.
    auto* owner = GameObject::Find("Root1")->AddComponent<HeldLoad>();
    owner->StartCoroutine(owner->Load(2, 1.0f));
    owner->StartCoroutine(owner->Load(2, 60.0f));
    engine.RunFor(0.5);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1) << "held back while its routines live";
    engine.RunFor(1.0);
    ASSERT_EQ(SceneManager::GetActiveScene()->buildIndex(), 2);
    g_events.clear();

    SceneManager::LoadScene(0);
    engine.Frame();
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 0) << "the load behind the dead one goes on";
    EXPECT_EQ(Warnings("The background load of scene 'Scene2' (build index 2) was dropped"), 1u);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "Awake Root2"), 0) << "the dropped scene never woke";

    auto next = SceneManager::LoadSceneAsync(1);
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(next->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    engine.RunFor(61.0);
    EXPECT_EQ(Warnings("was dropped"), 1u) << "one warning per dropped load";
}

TEST_F(Scenes, PersistentObjectsSurviveLoadsAndUnknownIndicesAreReported) {
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Marker>();
    DontDestroyOnLoad(keeper);
    SceneManager::LoadScene(1);
    // The unknown index is logged and must not displace the valid load requested just before it.
    SceneManager::LoadScene(7);
    engine.Frame();
    // Tested through a Ref first, since a Ref reads empty once its object has been destroyed.
    EXPECT_TRUE(Ref<GameObject>(keeper));
    EXPECT_EQ(GameObject::Find("Keeper"), keeper);
    EXPECT_EQ(keeper->scene(), SceneManager::PersistentScene());
    EXPECT_TRUE(log.Contains("Scene with build index 7 is not registered"));
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
}

} // namespace
