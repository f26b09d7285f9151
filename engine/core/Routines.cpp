// Routines: their state and handles, the awaitables, the scheduler that resumes them when
// their wait is over, and the delayed calls (Invoke, Destroy after a delay) run beside them.

#include "engine/core/Engine.hpp"

#include "engine/core/EngineInternal.hpp"

#include <algorithm>
#include <exception>

namespace engine {

using detail::Guarded;

namespace {

detail::RoutineState* g_currentRoutine = nullptr;

struct RoutineScope {
    detail::RoutineState* previous;
    detail::RoutineState* state;
    explicit RoutineScope(detail::RoutineState* s) : previous(g_currentRoutine), state(s) {
        g_currentRoutine = s;
        ++s->running;
    }
    ~RoutineScope() {
        --state->running;
        g_currentRoutine = previous;
    }
};

} // namespace

// --- State, handles, awaitables ----------------------------------------------------------

namespace detail {

RoutineState::~RoutineState() {
    if (root) root.destroy();
}

RoutineState* CurrentRoutine() { return g_currentRoutine; }

} // namespace detail

bool Coroutine::running() const {
    auto state = state_.lock();
    return state && !state->done && !state->cancelled;
}

namespace {
void ScheduleOn(Engine::WaitKind kind, double delay, std::function<bool()> condition, std::coroutine_handle<> h) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("A routine waited with no engine running; it will not resume");
        return;
    }
    engine->Schedule(kind, delay, std::move(condition), h);
}
} // namespace

void Coroutine::await_suspend(std::coroutine_handle<> h) {
    ScheduleOn(Engine::WaitKind::Condition, 0.0, [state = state_] { return !Coroutine(state).running(); }, h);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) const {
    ScheduleOn(Engine::WaitKind::GameTime, seconds, {}, h);
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) const {
    ScheduleOn(Engine::WaitKind::RealTime, seconds, {}, h);
}
void WaitMilliseconds::await_suspend(std::coroutine_handle<> h) const {
    ScheduleOn(Engine::WaitKind::RealTime, milliseconds / 1000.0, {}, h);
}
void NextFrame::await_suspend(std::coroutine_handle<> h) const { ScheduleOn(Engine::WaitKind::NextFrame, 0.0, {}, h); }
void EndOfFrame::await_suspend(std::coroutine_handle<> h) const {
    ScheduleOn(Engine::WaitKind::EndOfFrame, 0.0, {}, h);
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    ScheduleOn(Engine::WaitKind::Condition, 0.0, condition_, h);
}

void AsyncOperation::Awaiter::await_suspend(std::coroutine_handle<> h) {
    ScheduleOn(Engine::WaitKind::Condition, 0.0, [op = operation] { return op->done_; }, h);
}

Coroutine Routines::Start(Task task) {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("Routines::Start needs a running engine");
        return {};
    }
    return Coroutine(engine->StartRoutine(std::move(task), nullptr, false));
}

void Routines::Stop(const Coroutine& routine) {
    if (auto state = routine.state().lock())
        if (Engine* engine = Engine::Current()) engine->CancelRoutine(state);
}

// --- Scheduling and resuming -------------------------------------------------------------

std::shared_ptr<detail::RoutineState> Engine::StartRoutine(Task task, Component* owner, bool async) {
    auto handle = task.release();
    if (!handle) return nullptr;
    auto state = std::make_shared<detail::RoutineState>();
    state->root = handle;
    state->owner = owner;
    state->async = async;
    // Known to its owner before its first step, so that step can already stop it.
    auto& list = owner ? owner->routines_ : freeRoutines_;
    std::size_t& pruneAt = owner ? owner->routinePruneAt_ : freeRoutinePruneAt_;
    if (list.size() >= pruneAt) {
        // Ended routines are dropped in batches, so starting one stays O(1) on average.
        std::erase_if(list, [](const auto& r) { return r->done || r->cancelled; });
        pruneAt = std::max<std::size_t>(16, list.size() * 2);
    }
    list.push_back(state);
    Wait first{WaitKind::NextFrame, 0.0, 0, -1, {}, handle, state};
    ResumeWait(first);
    return state;
}

void Engine::CancelRoutine(const std::shared_ptr<detail::RoutineState>& state) {
    if (!state || state->done || state->cancelled) return;
    state->cancelled = true;
    // A routine that cancels itself is destroyed once its code has suspended.
    if (state->running == 0 && state->root) {
        auto root = std::exchange(state->root, {});
        root.destroy();
    }
}

void Engine::ResumeWait(Wait& wait) {
    auto& state = wait.routine;
    if (!state || state->cancelled || state->done) return;
    {
        RoutineScope scope(state.get());
        detail::Resume(wait.handle);
    }
    if (state->running > 0) return;
    if (state->cancelled) {
        if (auto root = std::exchange(state->root, {})) root.destroy();
        return;
    }
    if (state->root.done()) {
        state->done = true;
        auto root = std::coroutine_handle<Task::promise_type>::from_address(state->root.address());
        if (auto error = root.promise().error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine failed: ") + e.what());
            } catch (...) {
                Log::Error("Routine failed");
            }
        }
        state->root = {};
        root.destroy();
    }
}

void Engine::Schedule(WaitKind kind, double delay, std::function<bool()> condition, std::coroutine_handle<> handle) {
    detail::RoutineState* current = g_currentRoutine;
    if (!current) {
        Log::Error("A wait was awaited outside a started routine; it will not resume");
        return;
    }
    if (current->cancelled) return; // dropped: the frame is destroyed when its code returns
    std::shared_ptr<detail::RoutineState> owner = current->shared_from_this();
    const long long frame = timeState.frameCount;
    Wait wait{kind, 0.0, ++waitSequence_, frame, std::move(condition), handle, std::move(owner)};
    switch (kind) {
    case WaitKind::GameTime:
        wait.due = timeState.time + delay;
        gameTimeWaits_.push(std::move(wait));
        break;
    case WaitKind::RealTime:
        wait.due = timeState.realtime + delay;
        realTimeWaits_.push(std::move(wait));
        break;
    case WaitKind::NextFrame: nextFrameWaits_.push_back(std::move(wait)); break;
    case WaitKind::EndOfFrame: endOfFrameWaits_.push_back(std::move(wait)); break;
    case WaitKind::Condition: conditionWaits_.push_back(std::move(wait)); break;
    }
}

void Engine::RunWaits(WaitKind kind) {
    const long long frame = timeState.frameCount;
    std::vector<Wait>* list = nullptr;
    std::priority_queue<Wait, std::vector<Wait>, DueLater>* queue = nullptr;
    double now = 0.0;
    switch (kind) {
    case WaitKind::GameTime: queue = &gameTimeWaits_, now = timeState.time; break;
    case WaitKind::RealTime: queue = &realTimeWaits_, now = timeState.realtime; break;
    case WaitKind::NextFrame: list = &nextFrameWaits_; break;
    case WaitKind::EndOfFrame: list = &endOfFrameWaits_; break;
    case WaitKind::Condition: list = &conditionWaits_; break;
    }
    std::vector<Wait> ready;
    if (queue) {
        std::vector<Wait> later; // became due in the frame they were made: next frame at the earliest
        while (!queue->empty() && queue->top().due <= now) {
            Wait wait = queue->top();
            queue->pop();
            if (wait.routine->cancelled) continue;
            (wait.frame < frame ? ready : later).push_back(std::move(wait));
        }
        for (auto& wait : later) queue->push(std::move(wait));
    } else {
        // End-of-frame waits made this frame run this frame; the others wait for a later frame.
        const bool sameFrame = kind == WaitKind::EndOfFrame;
        std::vector<Wait> keep;
        for (auto& wait : *list) {
            if (wait.routine->cancelled || wait.routine->done) continue;
            if (!sameFrame && wait.frame >= frame) {
                keep.push_back(std::move(wait));
            } else if (kind == WaitKind::Condition) {
                bool holds = false;
                try {
                    holds = wait.condition();
                } catch (const std::exception& e) {
                    Log::Error(std::string("Routine condition failed: ") + e.what());
                    CancelRoutine(wait.routine);
                    continue;
                }
                (holds ? ready : keep).push_back(std::move(wait));
            } else {
                ready.push_back(std::move(wait));
            }
        }
        *list = std::move(keep);
        // Waits added while resuming go after the kept ones.
    }
    for (auto& wait : ready) ResumeWait(wait);
}

void Engine::RunDueRoutines() {
    RunWaits(WaitKind::GameTime);
    RunWaits(WaitKind::RealTime);
    RunWaits(WaitKind::NextFrame);
    RunWaits(WaitKind::Condition);
    RunInvokes();
}

// --- Delayed calls -----------------------------------------------------------------------

void Engine::ScheduleInvoke(Component* component, std::function<void()> action, float seconds) {
    invokes_.push_back(PendingInvoke{timeState.time + std::max(0.0f, seconds), ++waitSequence_, timeState.frameCount,
                                     Ref<Component>(component), component->invokeGeneration_, std::move(action)});
}

void Engine::ScheduleDestroy(Object* object, float seconds) {
    delayedDestroys_.push_back(PendingDestroy{timeState.time + seconds, Ref<Object>(object)});
}

void Engine::RunInvokes() {
    const double now = timeState.time;
    const long long frame = timeState.frameCount;
    std::vector<PendingInvoke> due;
    std::erase_if(invokes_, [&](PendingInvoke& invoke) {
        Component* c = invoke.component.get();
        if (!c || invoke.generation != c->invokeGeneration_) return true;
        if (invoke.due > now || invoke.frame >= frame) return false;
        due.push_back(std::move(invoke));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const PendingInvoke& a, const PendingInvoke& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (auto& invoke : due) {
        Component* c = invoke.component.get();
        if (!c || invoke.generation != c->invokeGeneration_) continue; // cancelled by an earlier call
        --c->pendingInvokes_;
        Guarded(c, "Invoke", invoke.action);
    }

    std::vector<Ref<Object>> doomed;
    std::erase_if(delayedDestroys_, [&](PendingDestroy& d) {
        if (!d.object) return true;
        if (d.due > now) return false;
        doomed.push_back(d.object);
        return true;
    });
    for (auto& object : doomed) Destroy(object.get());
}

} // namespace engine
