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

    /// Plays a command read by ReadCommand; a line that does not hold throws LineFailure.
    void Run(const Command& c);
    const Invariants* invariants() const { return invariants_.get(); }

private:
    // One a command, listed in Run's table (PlaytestCommands.cpp).
    void PlaySeed(const Command& c);
    void PlayDate(const Command& c);
    void PlayLoad(const Command& c);
    void PlayRestart(const Command& c);
    void PlayInvariants(const Command& c);
    void PlaySet(const Command& c);
    void PlayWait(const Command& c);
    void PlayFrames(const Command& c);
    void PlayScreen(const Command& c);
    void PlayInput(const Command& c);
    void PlayKey(const Command& c);
    void PlayUntil(const Command& c);  // PlaytestConditions.cpp
    void PlayExpect(const Command& c);
    void PlayAim(const Command& c);    // PlaytestMoving.cpp
    void PlayWalk(const Command& c);
    void PlayTurn(const Command& c);
    void PlayPress(const Command& c);  // PlaytestTouches.cpp
    void PlayHold(const Command& c);
    void PlayTap(const Command& c);
    void PlaySlide(const Command& c);
    void PlayType(const Command& c);

    // Conditions.
    Verdict Evaluate(const Condition& c);
    Verdict EvaluateKey(const Condition& c);

    // Moving and aiming.
    void Aim(const std::string& path, engine::GameObject* target);
    void Walk(const std::string& path, engine::GameObject* target);
    /// The pointers the tutorial shows now, in the order of their stage's list: the way to go,
    /// ending at what the stage is about.
    std::vector<engine::GameObject*> ShownPointers();
    /// What a pointer marks: the first thing straight below its tip, else the pointer itself.
    engine::GameObject* PointedAt(engine::GameObject* pointer);
    void LookStroke(engine::FirstPersonController& player, engine::Vector2 pixels, const std::string& path);
    float ReachDistance(const engine::Vector3& from, engine::GameObject* object, engine::Vector3& closest);

    // Touches.
    void Press(const std::string& path, double holdSeconds);
    /// Checks a widget can be pressed and returns where.
    engine::Vector2 PressableAt(const std::string& path, engine::GameObject* object);

    // Frames. Every frame a command runs goes through Frame.
    void Frame();
    void RunFor(double seconds);
    /// Runs frames until the queued input has been applied, then one more.
    void Settle();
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
};

} // namespace app::playtest
