#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::vector<std::string> g_steps;

std::string Stamp(const char* step) {
    return std::string(step) + " f" + std::to_string(Time::frameCount()) + " dt" +
           std::to_string(static_cast<int>(Time::deltaTime() * 1000.0f + 0.5f));
}

class Stepper : public Component {
public:
    void Awake() override { g_steps.push_back("Awake " + name()); }
    void Start() override { g_steps.push_back(Stamp("Start")); }
    void FixedUpdate() override { g_steps.push_back(Stamp("FixedUpdate")); }
    void Update() override { g_steps.push_back("Update"); }
    void LateUpdate() override { g_steps.push_back("LateUpdate"); }
    void OnDestroy() override { g_steps.push_back("OnDestroy " + name()); }
    void Note() { g_steps.push_back("Invoke"); }
};

Task Waits() {
    co_await NextFrame{};
    g_steps.push_back("routine");
    co_await EndOfFrame{};
    g_steps.push_back("end-of-frame routine");
}

// The steps of one frame in the order FramePhase lists, systems beside the component hooks
// of their phase: what any caller of Frame() (a loop or a browser's callback) relies on.
TEST(Frame, RunsEveryStepOnceInTheListedOrder) {
    g_steps.clear();
    Engine engine(std::make_unique<SteppedClock>(0.05));
    LogCapture log;
    Time::SetFixedDeltaTime(0.02f); // two fixed steps in a 50 ms frame
    SceneManager::Register(1, "Next", [](Scene&) {
        g_steps.push_back("build Next");
        GameObject::Create("New")->AddComponent<Stepper>();
    });

    const char* phases[] = {"EarlyUpdate", "FixedUpdate", "Update", "LateUpdate", "Render", "EndOfFrame"};
    for (int p = 0; p < 6; ++p)
        engine.AddSystem(static_cast<FramePhase>(p), [name = std::string(phases[p])] {
            g_steps.push_back(name == "FixedUpdate" ? Stamp("FixedUpdate system") : name + " system");
        });
    engine.AddSystem(FramePhase::EarlyUpdate, [] { g_steps.push_back(Stamp("clock")); });

    auto* stepper = GameObject::Create("Old")->AddComponent<Stepper>();
    stepper->StartCoroutine(Waits());
    stepper->Invoke(&Stepper::Note, 0.0f);
    SceneManager::LoadScene(1);
    g_steps.clear();

    engine.Frame();
    EXPECT_EQ(g_steps, (std::vector<std::string>{
                           "EarlyUpdate system", "clock f1 dt50", "Start f1 dt50",
                           "FixedUpdate f1 dt20", "FixedUpdate system f1 dt20",
                           "FixedUpdate f1 dt20", "FixedUpdate system f1 dt20",
                           "Update", "routine", "Invoke", "Update system",
                           "LateUpdate", "LateUpdate system",
                           "Render system", "end-of-frame routine",
                           "build Next", "OnDestroy Old", "Awake New",
                           "EndOfFrame system",
                       }));
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
