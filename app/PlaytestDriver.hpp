#pragma once

// The playtest driver: plays one read Command at a time through the same input path a player
// uses. Private to app/Playtest*.cpp, whose parts are:
//   PlaytestDriver.cpp      frames; finding objects, the player, an object's centre and where a
//                           press lands
//   PlaytestCommands.cpp    the table of commands, and those that set state or raw input
//   PlaytestConditions.cpp  `until` and `expect`
//   PlaytestMoving.cpp      walk, aim, turn, and the tutorial's pointers they follow
//   PlaytestTouches.cpp     press, hold, tap, slide, type

#include "app/PlaytestReader.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Task.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class Engine;
class EventSystem;
class FirstPersonController;
class GameObject;
class InputSystem;
class RectTransform;
} // namespace engine

namespace app {
class Invariants;
class PlaytestRecorder;
} // namespace app

namespace app::playtest {

constexpr int TapFinger = 0;
constexpr int StickFinger = 1;
constexpr int LookFinger = 2;

struct Verdict {
    bool holds = false;
    std::string why; ///< what was found when it does not hold
};

std::string Quote(std::string_view text);
std::string FormatNumber(double value);

class Driver {
public:
    Driver(engine::Engine& engine, PlaytestRecorder* recorder);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    /// Plays a command read by ReadCommand, suspended whenever it waits for a frame (whoever
    /// steps the run calls RunWaitingFrame); a line that does not hold throws LineFailure out of
    /// the awaiting routine. `c` must outlive the task.
    engine::Task Run(const Command& c);
    /// Plays `c` to its end, running the frames it waits for at once.
    void RunNow(const Command& c);
    /// Runs the frame the command played waits for and plays it on until it waits for the next
    /// frame or ends; false when no command waits.
    bool RunWaitingFrame();
    const Invariants* invariants() const { return invariants_.get(); }

private:
    // One a command, listed in Run's table (PlaytestCommands.cpp).
    void PlaySeed(const Command& c);
    void PlayDate(const Command& c);
    engine::Task PlayLoad(const Command& c);
    engine::Task PlayRestart(const Command& c);
    void PlayInvariants(const Command& c);
    void PlaySet(const Command& c);
    engine::Task PlayWait(const Command& c);
    engine::Task PlayFrames(const Command& c);
    void PlayScreen(const Command& c);
    void PlayInput(const Command& c);
    engine::Task PlayKey(const Command& c);
    engine::Task PlayUntil(const Command& c);  // PlaytestConditions.cpp
    void PlayExpect(const Command& c);
    engine::Task PlayAim(const Command& c);    // PlaytestMoving.cpp
    engine::Task PlayWalk(const Command& c);
    engine::Task PlayTurn(const Command& c);
    engine::Task PlayPress(const Command& c);  // PlaytestTouches.cpp
    engine::Task PlayHold(const Command& c);
    engine::Task PlayTap(const Command& c);
    engine::Task PlaySlide(const Command& c);
    engine::Task PlayType(const Command& c);

    // Conditions.
    Verdict Evaluate(const Condition& c);
    Verdict EvaluateKey(const Condition& c);

    // Moving and aiming.
    engine::Task Aim(const std::string& path, engine::GameObject* target);
    engine::Task Walk(const std::string& path, engine::GameObject* target);
    /// The pointers the tutorial shows now, in the order of their stage's list: the way to go,
    /// ending at what the stage is about.
    std::vector<engine::GameObject*> ShownPointers();
    /// What a pointer marks: the first thing straight below its tip, else the pointer itself.
    engine::GameObject* PointedAt(engine::GameObject* pointer);
    engine::Task LookStroke(engine::FirstPersonController& player, engine::Vector2 pixels, const std::string& path);
    float ReachDistance(const engine::Vector3& from, engine::GameObject* object, engine::Vector3& closest);

    // Touches.
    engine::Task Press(const std::string& path, double holdSeconds);
    /// Checks a widget can be pressed and returns where.
    engine::Vector2 PressableAt(const std::string& path, engine::GameObject* object);

    // Frames. Every frame a command runs goes through Frame: the command suspends there until
    // the frame has run (RunWaitingFrame).
    engine::Task Frame();
    engine::Task RunFor(double seconds);
    /// Runs frames until the queued input has been applied, then one more.
    engine::Task Settle();
    /// Suspends the command until its frame has run.
    struct FrameRun {
        Driver& driver;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) const noexcept { driver.waiting_ = waiting; }
        void await_resume() const noexcept {}
    };
    double Now();

    // Finding things.
    engine::GameObject* FindPath(std::string_view path);
    engine::GameObject* Require(const std::string& path);
    engine::GameObject* RequireActive(const std::string& path);
    engine::FirstPersonController& RequirePlayer();
    /// The middle of the object's enabled colliders, else its position.
    engine::Vector3 Centre(engine::GameObject* object);
    /// A screen pixel inside `rect` where a press reaches `handler`; names what is on top otherwise.
    std::optional<engine::Vector2> FindPressPoint(engine::RectTransform& rect, engine::Component* handler,
                                                  std::string& onTop);

    engine::Engine& engine_;
    engine::InputSystem& input_;
    engine::EventSystem& events_;
    PlaytestRecorder* recorder_; ///< null unless the run is recorded
    engine::LogCapture log_{false};
    std::unique_ptr<Invariants> invariants_; ///< checked after every frame once `invariants` ran
    std::coroutine_handle<> waiting_;        ///< the command waiting for its frame to run
};

} // namespace app::playtest
