#include "app/PlaytestDriver.hpp"

#include "app/Invariants.hpp"
#include "app/PlaytestRecorder.hpp"
#include "app/RecordedInput.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/DeviceClock.hpp"
#include "engine/platform/Prefs.hpp"

#include <algorithm>
#include <iterator>

namespace app::playtest {

using namespace engine;

engine::Task Driver::Run(const Command& c) {
    if (c.name.empty()) co_return;
    // A command plays at once (`now`), or over frames (`over`).
    struct Entry {
        std::string_view name;
        void (Driver::*now)(const Command&);
        Task (Driver::*over)(const Command&);
        bool recorded; ///< changes state without input, so a recording writes the command itself
    };
    static constexpr Entry Commands[] = {
        {"seed", &Driver::PlaySeed, nullptr, true},
        {"date", &Driver::PlayDate, nullptr, true},
        {"load", nullptr, &Driver::PlayLoad, true},
        {"restart", nullptr, &Driver::PlayRestart, true},
        {"invariants", &Driver::PlayInvariants, nullptr, true},
        {"set", &Driver::PlaySet, nullptr, true},
        {"wait", nullptr, &Driver::PlayWait, false},
        {"frames", nullptr, &Driver::PlayFrames, false},
        {"screen", &Driver::PlayScreen, nullptr, true},
        {"input", &Driver::PlayInput, nullptr, false},
        {"key", nullptr, &Driver::PlayKey, false},
        {"until", nullptr, &Driver::PlayUntil, false},
        {"expect", &Driver::PlayExpect, nullptr, false},
        {"aim", nullptr, &Driver::PlayAim, false},
        {"walk", nullptr, &Driver::PlayWalk, false},
        {"turn", nullptr, &Driver::PlayTurn, false},
        {"press", nullptr, &Driver::PlayPress, false},
        {"hold", nullptr, &Driver::PlayHold, false},
        {"tap", nullptr, &Driver::PlayTap, false},
        {"slide", nullptr, &Driver::PlaySlide, false},
        {"type", nullptr, &Driver::PlayType, false},
    };
    const auto entry =
        std::find_if(std::begin(Commands), std::end(Commands), [&](const Entry& e) { return e.name == c.name; });
    if (entry == std::end(Commands)) Fail("unknown command '" + c.name + "'");
    const bool recorded = recorder_ && entry->recorded;
    if (recorded) recorder_->BeginCommand(c.line);
    if (entry->now)
        (this->*entry->now)(c);
    else
        co_await (this->*entry->over)(c);
    if (recorded) recorder_->EndCommand();
}

void Driver::PlaySeed(const Command& c) { Random::InitState(c.seed); }

void Driver::PlayDate(const Command& c) { DeviceClock::Fix(c.date); }

Task Driver::PlayLoad(const Command& c) {
    SceneManager::LoadScene(c.buildIndex);
    co_await Frame(); // the load happens at the end of this frame
    const Scene* active = SceneManager::GetActiveScene();
    if (!active || active->buildIndex() != c.buildIndex) Fail("scene " + c.word + " did not load (is it registered?)");
    co_await Frame(); // the new scene's components start
}

Task Driver::PlayRestart(const Command&) {
    const Scene* active = SceneManager::GetActiveScene();
    if (!active) Fail("restart: no scene is loaded");
    const int index = active->buildIndex();
    if (invariants_) invariants_->BeforeRestart();
    if (!Prefs::Store().Reopen()) Fail("restart: the save file could not be read back");
    if (invariants_)
        if (const std::string& broken = invariants_->AfterRestart(); !broken.empty())
            Fail("frame " + std::to_string(invariants_->brokenFrame()) + ": " + broken);
    SceneManager::LoadScene(index);
    co_await Frame();
    co_await Frame();
}

void Driver::PlayInvariants(const Command&) {
    if (!invariants_) invariants_ = std::make_unique<Invariants>(engine_);
}

void Driver::PlaySet(const Command& c) {
    if (c.valueType == "string")
        Prefs::SetString(c.path, c.text);
    else if (c.valueType == "int")
        Prefs::SetInt(c.path, c.intValue);
    else
        Prefs::SetFloat(c.path, c.floatValue);
    if (invariants_) invariants_->Rebase(); // what a script sets is no sale, order or reward
}

Task Driver::PlayWait(const Command& c) { co_await RunFor(c.seconds); }

Task Driver::PlayFrames(const Command& c) {
    for (long long i = 0; i < c.frames; ++i) co_await Frame();
}

void Driver::PlayScreen(const Command& c) { Screen::SetSize(c.width, c.height); }

void Driver::PlayInput(const Command& c) { QueueInput(input_, c.event); }

Task Driver::PlayKey(const Command& c) {
    const Key key = KeyFromName(c.path);
    if (key == Key::None) Fail("unknown key '" + c.path + "'");
    input_.QueueKey(key, true);
    co_await RunFor(std::max(c.seconds, 1.0 / 1000.0));
    input_.QueueKey(key, false);
    co_await Settle();
}

} // namespace app::playtest
