#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Camera.hpp"
#include "engine/input/FirstPersonController.hpp"
#include "engine/input/Joystick.hpp"
#include "engine/input/TouchLookArea.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Slider.hpp"
#include "engine/ui/Text.hpp"
#include "game/frontend/LoadingScript.hpp"
#include "game/localisation/ImageLocalisation.hpp"
#include "game/services/AdsManager.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using game::LoadingScript;

namespace {

class Loading : public ::testing::Test {
protected:
    ScopedPrefs prefs;
    Engine engine;
    LogCapture log;
    LoadingScript* loading = nullptr;
    CanvasGroup* screen = nullptr;
    Slider* fill = nullptr;
    Text* progress = nullptr;
    game::AdsManager* ads = nullptr;
    GameObject* caller = nullptr; // stands for the component that starts the routine
    std::vector<std::string> progressTexts;

    void Make(float addition, float wait) {
        SceneManager::Register(2, "Menu", [](Scene&) {});
        SceneManager::Register(3, "Store", [](Scene&) {});
        // Lives until the end of Make, so it is still in force while the fields below are being
        // wired.
        DeferLifecycle hold;
        ads = GameObject::Create("AdsManager")->AddComponent<game::AdsManager>();
        GameObject* object = GameObject::Create("Loading");
        loading = object->AddComponent<LoadingScript>();
        screen = object->AddComponent<CanvasGroup>();
        // Starts out hidden and letting touches through, so a visible screen in a test is the
        // doing of the load.
        screen->alpha = 0.0f;
        screen->blocksRaycasts = false;
        fill = GameObject::Create("Fill", object->transform())->AddComponent<Slider>();
        progress = GameObject::Create("Progress", object->transform())->AddComponent<Text>();
        loading->loadingFill = fill;
        loading->loadingProgress = progress;
        loading->addition = addition;
        loading->wait = wait;
        caller = GameObject::Create("Caller");
        // The routine runs on the caller, which has to survive the scene change for the last two
        // seconds and the hiding to happen.
        DontDestroyOnLoad(caller);
    }

    // The CanvasGroup serves only as a component to run the coroutine on.
    void Start(int scene) {
        caller->AddComponent<CanvasGroup>()->StartCoroutine(loading->AsynchronousLoad(scene));
    }

    // Runs until the store is active, noting every text the bar showed.
    bool RunUntilActive(int buildIndex, double seconds) {
        return engine.RunUntil(
            [&] {
                // Notes a text only when it changes, and does so before the scene is tested, so
                // the last entry is what the bar showed at activation.
                if (progressTexts.empty() || progressTexts.back() != progress->text) progressTexts.push_back(progress->text);
                return SceneManager::GetActiveScene()->buildIndex() == buildIndex;
            },
            seconds);
    }
};

TEST_F(Loading, TheBarCountsToAHundredThenTheSceneActivatesUnderTheScreen) {
    Make(0.01f, 0.0f);
    engine.Frame();
    Start(2);
    // No frame has run since Start, so the screen and the first step must already be in place
    // before the routine first yields.
    EXPECT_FLOAT_EQ(screen->alpha, 1.0f);
    EXPECT_TRUE(screen->blocksRaycasts);
    EXPECT_EQ(progress->text, "1 %");
    ASSERT_TRUE(RunUntilActive(3, 10.0));
    EXPECT_EQ(progressTexts.back(), "100 %");
    EXPECT_GE(loading->percentage(), 100);
    // With a step of 0.01 the bar needs about 100 steps, and one more is allowed for the rounding
    // of the float sum.
    EXPECT_LE(loading->percentage(), 101) << "the bar fills after about 1 / addition steps";
    EXPECT_TRUE(ads->mrecVisible()) << "the medium rectangle shows while the screen is up";

    // 1.9 seconds and then 0.2 more bracket the two-second mark.
    engine.RunFor(1.9);
    EXPECT_FLOAT_EQ(screen->alpha, 1.0f) << "the screen stays up two more seconds";
    engine.RunFor(0.2);
    EXPECT_FLOAT_EQ(screen->alpha, 0.0f);
    EXPECT_FALSE(screen->blocksRaycasts);
    EXPECT_EQ(progress->text, "0 %");
    EXPECT_FLOAT_EQ(fill->value(), 0.0f);
}

TEST_F(Loading, ASmallStepStopsTheTextAtAHundred) {
    // A step of 0.005 needs about 200 steps, so percentage runs on to about 200 while the text has
    // to stop at 100.
    Make(0.005f, 0.0f);
    engine.Frame();
    Start(1);
    ASSERT_TRUE(RunUntilActive(2, 20.0));
    EXPECT_GE(loading->percentage(), 199);
    EXPECT_EQ(progressTexts.back(), "100 %");
}

TEST_F(Loading, APausedGameIsResumedSoTheTimedStepsRun) {
    Make(0.25f, 0.1f);
    engine.Frame();
    // At time scale 0 a scaled wait would never end, so the routine has to restore the scale
    // before its first one.
    Time::SetTimeScale(0.0f);
    Start(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_TRUE(RunUntilActive(3, 3.0));
}

TEST_F(Loading, AnUnknownSceneOrANonPositiveStepNeverHangs) {
    // A step of 0 would never fill the bar by itself, yet the load has to report the error and
    // finish all the same.
    Make(0.0f, 0.1f);
    engine.Frame();
    Start(2);
    EXPECT_TRUE(log.ContainsFragment("addition", LogLevel::Error));
    ASSERT_TRUE(RunUntilActive(3, 2.0));

    Start(8); // build index 9 is not registered
    engine.RunFor(2.5);
    EXPECT_TRUE(log.ContainsFragment("not registered", LogLevel::Error));
    EXPECT_FLOAT_EQ(screen->alpha, 0.0f) << "the screen is taken down again";
}

TEST_F(Loading, ASecondLoadWhileOneRunsIsRefusedAndLaterLoadsGoOn) {
    Make(0.05f, 0.0f);
    engine.Frame();
    int activations = 0;
    SceneManager::activeSceneChanged().AddListener([&](SceneInfo, SceneInfo) { ++activations; });
    Start(2);
    EXPECT_TRUE(LoadingScript::ScreenIsUp());
    engine.RunFor(0.1);
    Start(2); // a second tap on Start under the bar
    EXPECT_TRUE(log.Contains("A scene is already loading; the load of scene 3 is refused"));
    ASSERT_TRUE(RunUntilActive(3, 5.0));
    engine.RunFor(3.0);
    EXPECT_EQ(activations, 1) << "one load, one scene change";
    EXPECT_FALSE(LoadingScript::ScreenIsUp());

    Start(1);
    EXPECT_TRUE(RunUntilActive(2, 5.0)) << "the refusal lasts only while a load runs";
}

TEST_F(Loading, NobodyWalksUnderTheScreen) {
    Make(0.01f, 0.01f);
    GameObject* body = GameObject::Create("Player");
    DontDestroyOnLoad(body);
    body->AddComponent<FirstPersonController>();
    engine.Frame();
    InputSystem& input = engine.GetService<InputSystem>();
    auto z = [&] { return body->transform()->position().z; };
    input.QueueKey(Key::W, true);
    engine.RunFor(0.2);
    ASSERT_GT(z(), 0.1f) << "walking when Home is pressed";

    Start(2);
    const float stopped = z();
    input.QueueKey(Key::UpArrow, true);
    ASSERT_TRUE(RunUntilActive(3, 10.0));
    engine.RunFor(1.9);
    ASSERT_TRUE(LoadingScript::ScreenIsUp()) << "still over the new scene";
    EXPECT_FLOAT_EQ(z(), stopped) << "neither the held key nor one pressed under the screen walks";
    engine.RunFor(0.3);
    ASSERT_FALSE(LoadingScript::ScreenIsUp());
    EXPECT_GT(z(), stopped + 0.01f) << "keys still held walk once the screen is down";
}

TEST_F(Loading, ALoadWhoseCallerGoesTakesTheScreenDownAndTheNextLoadGoesThrough) {
    Make(0.01f, 0.01f);
    engine.Frame();
    GameObject* hud = GameObject::Create("HUD"); // a caller that goes with its scene
    hud->AddComponent<CanvasGroup>()->StartCoroutine(loading->AsynchronousLoad(2));
    engine.RunFor(0.2);
    ASSERT_TRUE(loading->isLoading());
    Destroy(hud);
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(loading->isLoading());
    EXPECT_FLOAT_EQ(screen->alpha, 0.0f) << "no screen left standing over a scene nothing loads";
    EXPECT_FALSE(screen->blocksRaycasts);
    EXPECT_NE(SceneManager::GetActiveScene()->buildIndex(), 3);

    Start(2);
    EXPECT_TRUE(RunUntilActive(3, 5.0));
}

} // namespace

namespace {

// Adds the cover and the loader bar, and lets the screen start by itself inside a scene instead of
// through a caller.
class LoadingStartUp : public Loading {
protected:
    GameObject* cover = nullptr;
    GameObject* bar = nullptr;

    // The screen as the loading scene holds it: shown, with its cover and loader. (Make
    // registers scenes 2 and 3, so the scene built here is none of them.)
    void MakeInScene(int buildIndex) {
        // The builder runs when the scene is loaded, so the fixture's pointers are set only once
        // that has happened.
        SceneManager::Register(buildIndex, "Here", [this](Scene&) {
            Make(0.1f, 0.0f);
            screen->alpha = 1.0f;
            screen->blocksRaycasts = true;
            cover = GameObject::Create("AppOpen", loading->transform());
            bar = GameObject::Create("Loader", loading->transform());
            loading->appOpen = cover;
            loading->loader = bar;
        });
        SceneManager::LoadScene(buildIndex);
        // Lets the scene be built, so the tests can use loading, cover and bar as soon as this
        // returns.
        engine.Frame();
    }
};

TEST_F(LoadingStartUp, TheCoverShowsSixSecondsThenTheLoaderLoadsTheMenu) {
    MakeInScene(1);
    engine.Frame();
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_FALSE(bar->activeSelf());
    // 5.9 seconds and then 0.2 more bracket the end of the cover at six seconds.
    engine.RunFor(5.9);
    EXPECT_TRUE(cover->activeSelf());
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    engine.RunFor(0.2);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_TRUE(bar->activeSelf());
    ASSERT_TRUE(RunUntilActive(2, 3.0));
    EXPECT_FLOAT_EQ(screen->alpha, 1.0f);
    // Just over the two seconds for which the screen stays up once the menu is active.
    engine.RunFor(2.1);
    EXPECT_FLOAT_EQ(screen->alpha, 0.0f);
}

TEST_F(LoadingStartUp, OutsideTheLoadingSceneItShowsTheCoverAndLoaderButLoadsNothing) {
    MakeInScene(5);
    // Eight seconds outlast the six of the cover and leave time for a load that must not begin.
    engine.RunFor(8.0);
    EXPECT_FALSE(cover->activeSelf());
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 5);
}

TEST_F(LoadingStartUp, ASceneLoadedPastTheScreenTakesItDown) {
    MakeInScene(1);
    engine.RunFor(1.0);
    ASSERT_FLOAT_EQ(screen->alpha, 1.0f);
    // Leaves scene 1 about a second into the cover, while its six-second wait is still running.
    SceneManager::LoadScene(3); // straight to the store, as a debugging script may
    engine.Frame();
    engine.Frame();
    EXPECT_FLOAT_EQ(screen->alpha, 0.0f);
    EXPECT_FALSE(screen->blocksRaycasts) << "a stale screen would swallow every touch";
    // Together with the first second this passes the end of the cover, when the menu would have
    // been loaded in scene 1.
    engine.RunFor(6.0);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 3) << "the cover's end loads nothing outside scene 1";
}

} // namespace
