// One frame's steps in their order (listed on FramePhase), the systems that run in them,
// and the loops of frames (RunFor, RunUntil). Frame() does one frame's work and returns: it
// never waits for time to pass, so those loops and a browser's frame callback drive it alike.

#include "engine/core/Engine.hpp"

#include "engine/core/EngineInternal.hpp"

#include <algorithm>

namespace engine {

using detail::Guarded;

int Engine::AddSystem(FramePhase phase, std::function<void()> system) {
    systems_.push_back(System{nextSystemId_, phase, std::move(system)});
    return nextSystemId_++;
}

void Engine::RemoveSystem(int id) {
    for (auto& system : systems_)
        if (system.id == id) system.run = nullptr;
}

void Engine::RunSystems(FramePhase phase) {
    for (std::size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i].phase == phase && systems_[i].run) {
            auto run = systems_[i].run; // a system may add systems
            run();
        }
    std::erase_if(systems_, [](const System& s) { return !s.run; });
}

namespace {
template <class Hook>
void RunList(const std::vector<Component*>& list, const char* name, Hook hook) {
    // Components added during the loop have not started; they join next frame.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c->isActiveAndEnabled() && c->started() && !c->IsDestroyed()) Guarded(c, name, [&] { hook(c); });
    }
}
} // namespace

void Engine::Frame() {
    // 1. Time.
    clock_->BeginFrame();
    const double now = clock_->NowSeconds();
    const double raw = std::max(0.0, now - lastClockSeconds_);
    lastClockSeconds_ = now;
    TimeState& t = timeState;
    t.unscaledDeltaTime = static_cast<float>(std::min<double>(raw, t.maximumDeltaTime));
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.realtime = now - startClockSeconds_;
    ++t.frameCount;

    // 2. Input.
    RunSystems(FramePhase::EarlyUpdate);

    // 3. Start of components that became active since the last frame.
    while (!startQueue_.empty()) {
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (Component* c : queue) {
            c->queuedForStart_ = false;
            if (c->destroyed_ || !c->activeEnabled_ || c->started_) continue;
            c->started_ = true;
            Guarded(c, "Start", [c] { c->Start(); });
        }
    }

    // 4. Fixed steps.
    t.fixedAccumulator += t.deltaTime;
    while (t.fixedAccumulator >= t.fixedDeltaTime) {
        t.fixedAccumulator -= t.fixedDeltaTime;
        detail::g_inFixedStep = true;
        RunList(fixedUpdateList_, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        RunSystems(FramePhase::FixedUpdate);
        detail::g_inFixedStep = false;
    }

    // 5-8.
    RunList(updateList_, "Update", [](Component* c) { c->Update(); });
    RunDueRoutines();
    RunSystems(FramePhase::Update);
    RunList(lateUpdateList_, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    RunSystems(FramePhase::LateUpdate);

    // 9-10.
    RunSystems(FramePhase::Render);
    RunWaits(WaitKind::EndOfFrame);

    // 11-12.
    ProcessSceneRequests();
    ReleaseDestroyed();
    RunSystems(FramePhase::EndOfFrame);
}

void Engine::RunFor(double seconds) {
    const double end = clock_->NowSeconds() + seconds;
    while (clock_->NowSeconds() < end - 1e-9 && !quitRequested_) Frame();
}

bool Engine::RunUntil(const std::function<bool()>& condition, double seconds) {
    const double end = clock_->NowSeconds() + seconds;
    while (!condition()) {
        if (clock_->NowSeconds() >= end - 1e-9 || quitRequested_) return false;
        Frame();
    }
    return true;
}

} // namespace engine
