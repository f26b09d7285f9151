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

void Driver::Run(const Command& c) {
    if (c.name.empty()) return;
    struct Entry {
        std::string_view name;
        void (Driver::*play)(const Command&);
        bool recorded; ///< changes state without input, so a recording writes the command itself
    };
    static constexpr Entry Commands[] = {
        {"seed", &Driver::PlaySeed, true},
        {"date", &Driver::PlayDate, true},
        {"load", &Driver::PlayLoad, true},
        {"restart", &Driver::PlayRestart, true},
        {"invariants", &Driver::PlayInvariants, true},
        {"set", &Driver::PlaySet, true},
        {"wait", &Driver::PlayWait, false},
        {"frames", &Driver::PlayFrames, false},
        {"screen", &Driver::PlayScreen, true},
        {"input", &Driver::PlayInput, false},
        {"key", &Driver::PlayKey, false},
        {"until", &Driver::PlayUntil, false},
        {"expect", &Driver::PlayExpect, false},
        {"aim", &Driver::PlayAim, false},
        {"walk", &Driver::PlayWalk, false},
        {"turn", &Driver::PlayTurn, false},
        {"press", &Driver::PlayPress, false},
        {"hold", &Driver::PlayHold, false},
        {"tap", &Driver::PlayTap, false},
        {"slide", &Driver::PlaySlide, false},
        {"type", &Driver::PlayType, false},
    };
    const auto entry =
        std::find_if(std::begin(Commands), std::end(Commands), [&](const Entry& e) { return e.name == c.name; });
    if (entry == std::end(Commands)) Fail("unknown command '" + c.name + "'");
    const bool recorded = recorder_ && entry->recorded;
    if (recorded) recorder_->BeginCommand(c.line);
    (this->*entry->play)(c);
    if (recorded) recorder_->EndCommand();
}

void Driver::PlaySeed(const Command& c) { Random::InitState(c.seed); }

void Driver::PlayDate(const Command& c) { DeviceClock::Fix(c.date); }

void Driver::PlayLoad(const Command& c) {
    SceneManager::LoadScene(c.buildIndex);
    Frame(); // the load happens at the end of this frame
    const Scene* active = SceneManager::GetActiveScene();
    if (!active || active->buildIndex() != c.buildIndex) Fail("scene " + c.word + " did not load (is it registered?)");
    Frame(); // the new scene's components start
}

void Driver::PlayRestart(const Command&) {
    const Scene* active = SceneManager::GetActiveScene();
    if (!active) Fail("restart: no scene is loaded");
    const int index = active->buildIndex();
    if (invariants_) invariants_->BeforeRestart();
    if (!Prefs::Store().Reopen()) Fail("restart: the save file could not be read back");
    if (invariants_)
        if (const std::string& broken = invariants_->AfterRestart(); !broken.empty())
            Fail("frame " + std::to_string(invariants_->brokenFrame()) + ": " + broken);
    SceneManager::LoadScene(index);
    Frame();
    Frame();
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

void Driver::PlayWait(const Command& c) { RunFor(c.seconds); }

void Driver::PlayFrames(const Command& c) {
    for (long long i = 0; i < c.frames; ++i) Frame();
}

void Driver::PlayScreen(const Command& c) { Screen::SetSize(c.width, c.height); }

void Driver::PlayInput(const Command& c) { QueueInput(input_, c.event); }

void Driver::PlayKey(const Command& c) {
    const Key key = KeyFromName(c.path);
    if (key == Key::None) Fail("unknown key '" + c.path + "'");
    input_.QueueKey(key, true);
    RunFor(std::max(c.seconds, 1.0 / 1000.0));
    input_.QueueKey(key, false);
    Settle();
}

} // namespace app::playtest
