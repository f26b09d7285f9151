#include "engine/core/Engine.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"

#include <algorithm>
#include <exception>

namespace engine {

namespace {

Engine* g_current = nullptr;
detail::RoutineState* g_currentRoutine = nullptr;

/// Runs a hook of game code; an exception is logged and the frame goes on.
template <class F>
void Guarded(const Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + c->type().name + "." + hook + " on '" + c->name() + "': " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + c->type().name + "." + hook + " on '" + c->name() + "'");
    }
}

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

// --- Routines: state, handles, awaitables ------------------------------------------------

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

// --- Time -----------------------------------------------------------------------------

double SystemClock::NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

namespace {
Engine::TimeState& TimeOf() {
    static Engine::TimeState idle;
    return g_current ? g_current->timeState : idle;
}
bool g_inFixedStep = false;
} // namespace

float Time::deltaTime() { return g_inFixedStep ? TimeOf().fixedDeltaTime : TimeOf().deltaTime; }
float Time::unscaledDeltaTime() { return TimeOf().unscaledDeltaTime; }
double Time::time() { return TimeOf().time; }
double Time::unscaledTime() { return TimeOf().unscaledTime; }
double Time::realtimeSinceStartup() { return TimeOf().realtime; }
float Time::timeScale() { return TimeOf().timeScale; }
void Time::SetTimeScale(float scale) { TimeOf().timeScale = std::max(0.0f, scale); }
float Time::maximumDeltaTime() { return TimeOf().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float seconds) { TimeOf().maximumDeltaTime = std::max(0.0001f, seconds); }
float Time::fixedDeltaTime() { return TimeOf().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { TimeOf().fixedDeltaTime = std::max(0.0001f, seconds); }
long long Time::frameCount() { return TimeOf().frameCount; }

// --- Engine: construction ------------------------------------------------------------------

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    previous_ = g_current;
    g_current = this;
    startClockSeconds_ = lastClockSeconds_ = clock_->NowSeconds();
    // Objects made before any scene load live in an untitled scene, as in an editor.
    auto scene = std::make_unique<Scene>();
    scene->name_ = "Untitled";
    scene->loaded_ = scene->activated_ = true;
    activeScene_ = scene.get();
    scenes_.push_back(std::move(scene));
}

Engine::~Engine() {
    DestroyEverything();
    g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

void Engine::DestroyEverything() {
    tearingDown_ = true;
    for (auto& scene : scenes_)
        if (scene->loaded_) UnloadScene(scene.get());
    if (persistent_) UnloadScene(persistent_.get());
    for (GameObject* go : std::vector<GameObject*>(deferredObjects_)) DestroyObject(go);
    for (const auto& go : objects_)
        if (!go->destroyed_) DestroyObject(go.get());
    ReleaseDestroyed();
    for (auto& state : freeRoutines_) CancelRoutine(state);
    freeRoutines_.clear();
    // Waiting routines hold their frames; drop them all before the services go.
    gameTimeWaits_ = {};
    realTimeWaits_ = {};
    nextFrameWaits_.clear();
    endOfFrameWaits_.clear();
    conditionWaits_.clear();
    invokes_.clear();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
}

// --- Engine: objects and lifecycle -------------------------------------------------------

Scene* Engine::BuildTarget() { return building_ ? building_ : activeScene_; }

GameObject* Engine::NewObject(std::string name, Transform* parent, Scene* scene) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name = std::move(name);
    objects_.push_back(std::move(owned));
    if (deferDepth_ > 0) {
        go->lifecycleHeld_ = true;
        deferredObjects_.push_back(go);
    }
    auto transform = std::make_unique<Transform>();
    go->transform_ = transform.get();
    if (parent && !parent->gameObject()->destroyed_) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
    } else {
        Scene* target = scene ? scene : BuildTarget();
        go->scene_ = target;
        target->roots_.push_back(go);
        go->activeInHierarchy_ = true;
    }
    go->Attach(std::move(transform), detail::ComponentTypeOf<Transform>());
    return go;
}

void Engine::RegisterComponent(Component* c) {
    c->creationOrder_ = nextCreationOrder_++;
    const detail::ComponentType& type = *c->type_;
    if (type.hasUpdate) updateList_.push_back(c);
    if (type.hasLateUpdate) lateUpdateList_.push_back(c);
    if (type.hasFixedUpdate) fixedUpdateList_.push_back(c);
}

void Engine::RefreshActivation(Component* c) {
    GameObject* go = c->gameObject_;
    if (c->destroyed_ || go->lifecycleHeld_) return;
    if (go->activeInHierarchy_ && !c->awoken_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
        if (c->destroyed_) return;
    }
    const bool shouldRun = go->activeInHierarchy_ && c->enabled_;
    if (shouldRun && !c->activeEnabled_) {
        c->activeEnabled_ = true;
        if (!c->started_ && !c->queuedForStart_) {
            c->queuedForStart_ = true;
            startQueue_.push_back(c);
        }
        Guarded(c, "OnEnable", [c] { c->OnEnable(); });
    } else if (!shouldRun && c->activeEnabled_) {
        c->activeEnabled_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
        // Deactivating the object stops its routines; disabling the component alone does not.
        if (!go->activeInHierarchy_) c->StopRoutines(false);
    }
}

void Engine::RefreshObject(GameObject* go) {
    if (go->lifecycleHeld_ || go->destroyed_) return;
    // Index loop: a hook may add components to its own object.
    for (std::size_t i = 0; i < go->components_.size(); ++i) RefreshActivation(go->components_[i].get());
}

void Engine::ReleaseHeld(const std::vector<GameObject*>& objects) {
    for (GameObject* go : objects) go->lifecycleHeld_ = false;
    for (GameObject* go : objects)
        if (!go->destroyed_) RefreshObject(go);
}

void Engine::DestroyObject(GameObject* go) {
    if (go->destroyed_) return;
    go->destroyed_ = true;
    for (Transform* child : std::vector<Transform*>(go->transform_->children_))
        DestroyObject(child->gameObject());
    const bool hooks = !go->lifecycleHeld_;
    // OnDisable of every component, then OnDestroy of every component.
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        c->StopRoutines(true);
        c->CancelInvoke();
        if (hooks && c->activeEnabled_) {
            c->activeEnabled_ = false;
            Guarded(c, "OnDisable", [c] { c->OnDisable(); });
        }
    }
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (hooks && c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
        c->DetachAnchor();
    }
    go->DetachAnchor();
    listsNeedCompaction_ = true;
    destroyedObjects_.push_back(go);
}

void Engine::DestroyComponent(Component* c) {
    if (c->destroyed_) return;
    c->destroyed_ = true;
    c->StopRoutines(true);
    c->CancelInvoke();
    if (c->activeEnabled_) {
        c->activeEnabled_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    c->DetachAnchor();
    listsNeedCompaction_ = true;
    componentOwnersToPrune_.push_back(c->gameObject_);
}

void Engine::ReleaseDestroyed() {
    if (!listsNeedCompaction_) return;
    listsNeedCompaction_ = false;
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(updateList_, gone);
    std::erase_if(lateUpdateList_, gone);
    std::erase_if(fixedUpdateList_, gone);
    std::erase_if(startQueue_, gone);

    for (GameObject* go : componentOwnersToPrune_)
        if (!go->destroyed_)
            std::erase_if(go->components_, [](const auto& c) { return c->destroyed_; });
    componentOwnersToPrune_.clear();

    if (destroyedObjects_.empty()) return;
    // Detach destroyed trees from living parents and scenes, then free them.
    for (GameObject* go : destroyedObjects_) {
        Transform* t = go->transform_;
        if (t->parent_ && !t->parent_->gameObject()->destroyed_) std::erase(t->parent_->children_, t);
        if (!t->parent_ && go->scene_) std::erase(go->scene_->roots_, go);
    }
    for (auto& scene : scenes_) std::erase_if(scene->held_, [](GameObject* g) { return g->destroyed_; });
    std::erase_if(deferredObjects_, [](GameObject* g) { return g->destroyed_; });
    destroyedObjects_.clear();
    std::erase_if(objects_, [](const auto& go) { return go->destroyed_; });
    std::erase_if(scenes_, [this](const auto& scene) { return !scene->loaded_ && scene.get() != building_ &&
                                                              scene->roots_.empty() && !IsPrepared(scene.get()); });
}

bool Engine::IsPrepared(const Scene* scene) const {
    for (const auto& request : sceneRequests_)
        if (request.prepared == scene) return true;
    return false;
}

// --- Engine: routines, delayed calls ------------------------------------------------------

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
        wait.handle.resume();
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

void Engine::RunDueRoutines() {
    RunWaits(WaitKind::GameTime);
    RunWaits(WaitKind::RealTime);
    RunWaits(WaitKind::NextFrame);
    RunWaits(WaitKind::Condition);
    RunInvokes();
}

// --- Engine: the frame ---------------------------------------------------------------------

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
        g_inFixedStep = true;
        RunList(fixedUpdateList_, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        RunSystems(FramePhase::FixedUpdate);
        g_inFixedStep = false;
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

void Engine::SetApplicationPaused(bool paused) {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        for (std::size_t j = 0; j < go->components_.size(); ++j) {
            Component* c = go->components_[j].get();
            if (c->isActiveAndEnabled()) Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
        }
    }
}

void Engine::Quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        for (std::size_t j = 0; j < go->components_.size(); ++j) {
            Component* c = go->components_[j].get();
            if (c->isActiveAndEnabled()) Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
        }
    }
}

// --- Engine: scenes -------------------------------------------------------------------------

Scene* Engine::PrepareScene(int buildIndex) {
    auto entry = sceneRegistry_.find(buildIndex);
    if (entry == sceneRegistry_.end()) return nullptr;
    auto owned = std::make_unique<Scene>();
    Scene* scene = owned.get();
    scene->name_ = entry->second.name;
    scene->buildIndex_ = buildIndex;
    scenes_.push_back(std::move(owned));

    Scene* previousBuild = std::exchange(building_, scene);
    auto outerHeld = std::exchange(deferredObjects_, {});
    ++deferDepth_;
    try {
        entry->second.builder(*scene);
    } catch (const std::exception& e) {
        Log::Error("Building scene '" + scene->name_ + "' failed: " + e.what());
    }
    --deferDepth_;
    scene->held_ = std::exchange(deferredObjects_, std::move(outerHeld));
    building_ = previousBuild;
    return scene;
}

void Engine::ActivateScene(Scene* scene) {
    SceneInfo previous;
    if (activeScene_) previous = SceneInfo{activeScene_->name_, activeScene_->buildIndex_};
    for (auto& loaded : scenes_)
        if (loaded.get() != scene && loaded->loaded_) UnloadScene(loaded.get());
    scene->loaded_ = scene->activated_ = true;
    activeScene_ = scene;
    ReleaseHeld(std::exchange(scene->held_, {}));
    activeSceneChanged_.Invoke(previous, SceneInfo{scene->name_, scene->buildIndex_});
}

void Engine::UnloadScene(Scene* scene) {
    scene->loaded_ = false;
    for (GameObject* root : std::vector<GameObject*>(scene->roots_)) DestroyObject(root);
    for (GameObject* go : std::exchange(scene->held_, {})) DestroyObject(go);
    if (activeScene_ == scene) activeScene_ = nullptr;
}

void Engine::ProcessSceneRequests() {
    // A program asked to stop loads nothing more: it quits at the end of this frame.
    if (StopRequest::Raised()) return;
    while (!sceneRequests_.empty()) {
        SceneRequest& request = sceneRequests_.front();
        if (IsAbandoned(request)) {
            DropRequest();
            continue;
        }
        if (!request.prepared) {
            request.prepared = PrepareScene(request.buildIndex);
            if (!request.prepared) {
                Log::Error("Scene with build index " + std::to_string(request.buildIndex) + " is not registered");
                if (request.operation) request.operation->done_ = true;
                sceneRequests_.erase(sceneRequests_.begin());
                continue;
            }
            if (request.operation) {
                // Ready: activation waits until it is allowed, at a later frame's end.
                request.operation->progress_ = 0.9f;
                return;
            }
        }
        if (request.operation && !request.operation->allowSceneActivation) return;
        Scene* scene = request.prepared;
        auto operation = request.operation;
        sceneRequests_.erase(sceneRequests_.begin());
        ActivateScene(scene);
        if (operation) {
            operation->progress_ = 1.0f;
            operation->done_ = true;
        }
    }
}

bool Engine::IsAbandoned(const SceneRequest& request) const {
    // Held back, and the engine holds the operation's last reference: nothing can let it in.
    return request.operation && !request.operation->allowSceneActivation && request.operation.use_count() == 1;
}

void Engine::DropRequest() {
    SceneRequest request = std::move(sceneRequests_.front());
    sceneRequests_.erase(sceneRequests_.begin());
    const auto entry = sceneRegistry_.find(request.buildIndex);
    const std::string name = entry != sceneRegistry_.end() ? entry->second.name : std::string("?");
    Log::Warning("The background load of scene '" + name + "' (build index " + std::to_string(request.buildIndex) +
                 ") was dropped: whatever held it back is gone, so it could never activate");
    if (request.prepared) {
        UnloadScene(request.prepared); // built but never woken: no hooks run
        listsNeedCompaction_ = true;   // so the empty scene is released with the frame
    }
}

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    engine->sceneRegistry_[buildIndex] = Engine::SceneEntry{std::move(name), std::move(builder)};
}

void SceneManager::LoadScene(int buildIndex) {
    if (Engine* engine = Engine::Current()) engine->sceneRequests_.push_back(Engine::SceneRequest{buildIndex, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<AsyncOperation>();
    if (Engine* engine = Engine::Current())
        engine->sceneRequests_.push_back(Engine::SceneRequest{buildIndex, operation});
    return operation;
}

Scene* SceneManager::GetActiveScene() {
    Engine* engine = Engine::Current();
    return engine ? engine->activeScene_ : nullptr;
}

int SceneManager::sceneCount() {
    Engine* engine = Engine::Current();
    if (!engine) return 0;
    return static_cast<int>(std::count_if(engine->scenes_.begin(), engine->scenes_.end(),
                                          [](const auto& s) { return s->isLoaded(); }));
}

Scene* SceneManager::GetSceneAt(int index) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    for (auto& scene : engine->scenes_)
        if (scene->isLoaded() && index-- == 0) return scene.get();
    return nullptr;
}

Scene* SceneManager::PersistentScene() {
    Engine* engine = Engine::Current();
    return engine ? engine->persistent_.get() : nullptr;
}

Event<SceneInfo, SceneInfo>& SceneManager::activeSceneChanged() {
    static Event<SceneInfo, SceneInfo> none;
    Engine* engine = Engine::Current();
    return engine ? engine->activeSceneChanged_ : none;
}

} // namespace engine
