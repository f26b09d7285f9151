#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/Time.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

/// Where a system's per-frame work runs. A frame is, in order:
///  1. the clock ticks (delta time capped, then scaled);
///  2. EarlyUpdate systems (input);
///  3. Start of components that became active since the last frame;
///  4. fixed steps: FixedUpdate of components, then FixedUpdate systems (physics);
///  5. Update of components;
///  6. routines and delayed calls that are due (game time, real time, next frame, conditions);
///  7. Update systems (navigation, tweens, audio);
///  8. LateUpdate of components, then LateUpdate systems (animation);
///  9. Render systems;
/// 10. end-of-frame routines;
/// 11. scene loads, then destroyed objects are released;
/// 12. EndOfFrame systems (the saved-state commit).
enum class FramePhase { EarlyUpdate, FixedUpdate, Update, LateUpdate, Render, EndOfFrame };

/// A service the engine owns for its lifetime (physics world, tween runner ...).
class EngineService {
public:
    virtual ~EngineService() = default;
};

/// The running engine: objects, scenes, time, routines and systems. One exists
/// at a time; static accessors (Time, SceneManager, GameObject::Create) use it.
/// Its work is split by job: Frame.cpp (one frame's steps and the loops of frames),
/// SceneManager.cpp (scene requests and activation), Routines.cpp (waits and delayed
/// calls), ObjectLifecycle.cpp (hooks and destruction), Time.cpp, and Engine.cpp (the
/// engine's start and teardown).
class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<SteppedClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine; null when none exists.
    static Engine* Current();

    /// Runs one frame's steps, in the order FramePhase lists, and returns: it never waits for
    /// time to pass, so the loops below and a browser's frame callback drive the same frame.
    void Frame();
    /// Runs frames until `seconds` of real (clock) time have passed.
    void RunFor(double seconds);
    /// Runs frames until `condition` holds or `seconds` of clock time pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& condition, double seconds);

    Clock& clock() { return *clock_; }
    /// The stepped clock, or null when the engine runs on another clock.
    SteppedClock* steppedClock() { return dynamic_cast<SteppedClock*>(clock_.get()); }

    int AddSystem(FramePhase phase, std::function<void()> system);
    void RemoveSystem(int id);

    /// The engine's instance of service T, created (as T(Engine&)) on first use.
    template <class T>
    T& GetService() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it == services_.end()) {
            auto service = std::make_unique<T>(*this);
            T* raw = service.get();
            serviceOrder_.push_back(std::type_index(typeid(T)));
            services_.emplace(std::type_index(typeid(T)), std::move(service));
            return *raw;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    /// Sends OnApplicationPause to every active component.
    void SetApplicationPaused(bool paused);
    /// Sends OnApplicationQuit to every active component and marks the engine as quitting.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    /// Every loaded scene (then the surviving scene) with its roots, in order.
    template <class F>
    void ForEachRoot(F&& f) const {
        for (const auto& scene : scenes_)
            if (scene->loaded_)
                for (GameObject* root : scene->roots_)
                    if (!root->destroyed_) f(root);
        if (persistent_)
            for (GameObject* root : persistent_->roots_)
                if (!root->destroyed_) f(root);
    }
    /// The first component of type T on an active object of the loaded scenes.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachRoot([&](GameObject* root) {
            if (!found) found = root->GetComponentInChildren<T>(includeInactive);
        });
        return found;
    }

    // Routine scheduling (used by the awaitables).
    enum class WaitKind { GameTime, RealTime, NextFrame, EndOfFrame, Condition };
    void Schedule(WaitKind kind, double due, std::function<bool()> condition, std::coroutine_handle<> handle);
    std::shared_ptr<detail::RoutineState> StartRoutine(Task task, Component* owner, bool async);
    void CancelRoutine(const std::shared_ptr<detail::RoutineState>& state);
    void ScheduleInvoke(Component* component, std::function<void()> action, float seconds);
    void ScheduleDestroy(Object* object, float seconds);

    // Time state (read through Time::).
    struct TimeState {
        float deltaTime = 0.0f;
        float unscaledDeltaTime = 0.0f;
        double time = 0.0;
        double unscaledTime = 0.0;
        double realtime = 0.0;
        float timeScale = 1.0f;
        float maximumDeltaTime = 1.0f / 3.0f;
        float fixedDeltaTime = 0.02f;
        double fixedAccumulator = 0.0;
        long long frameCount = 0;
    } timeState;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class DeferLifecycle;
    friend struct SceneManager;
    friend GameObject* detail::InstantiateTree(const GameObject*, Transform*, const Vector3*, const Quaternion*,
                                                RemapTable*);
    friend void Destroy(Object*);
    friend void DontDestroyOnLoad(GameObject*);

    struct Wait {
        WaitKind kind;
        double due;
        std::uint64_t sequence;
        long long frame; ///< frame it was scheduled in; it never resumes in that frame
        std::function<bool()> condition;
        std::coroutine_handle<> handle;
        std::shared_ptr<detail::RoutineState> routine;
    };
    struct DueLater {
        bool operator()(const Wait& a, const Wait& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    struct PendingInvoke {
        double due;
        std::uint64_t sequence;
        long long frame;
        Ref<Component> component;
        unsigned generation;
        std::function<void()> action;
    };
    struct PendingDestroy {
        double due;
        Ref<Object> object;
    };
    struct SceneRequest {
        int buildIndex;
        std::shared_ptr<AsyncOperation> operation; ///< null for a single load
        Scene* prepared = nullptr;
    };
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };

    struct System {
        int id;
        FramePhase phase;
        std::function<void()> run;
    };

    // The engine's teardown (Engine.cpp).
    void DestroyEverything();
    // The frame's systems (Frame.cpp).
    void RunSystems(FramePhase phase);
    // Objects through their lives (ObjectLifecycle.cpp).
    GameObject* NewObject(std::string name, Transform* parent, Scene* scene);
    Scene* BuildTarget();
    void RegisterComponent(Component* c);
    void RefreshActivation(Component* c);
    void RefreshObject(GameObject* go);
    void ReleaseHeld(const std::vector<GameObject*>& objects);
    void DestroyObject(GameObject* go);
    void DestroyComponent(Component* c);
    void ReleaseDestroyed();
    // Scene requests and activation (SceneManager.cpp).
    void ProcessSceneRequests();
    /// A background load held back whose operation nobody else holds: it can never activate.
    bool IsAbandoned(const SceneRequest& request) const;
    /// Drops the first request with one warning; a scene it prepared is destroyed unwoken.
    void DropRequest();
    bool IsPrepared(const Scene* scene) const;
    Scene* PrepareScene(int buildIndex);
    void ActivateScene(Scene* scene);
    void UnloadScene(Scene* scene);
    // Routines and delayed calls (Routines.cpp).
    void ResumeWait(Wait& wait);
    void RunWaits(WaitKind kind);
    void RunDueRoutines();
    void RunInvokes();

    // State. Members are destroyed in reverse order: keep this order.
    std::unique_ptr<Clock> clock_;
    double lastClockSeconds_ = 0.0;
    double startClockSeconds_ = 0.0;

    // Objects and their hook lists.
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> destroyedObjects_;
    std::vector<GameObject*> componentOwnersToPrune_;
    std::uint64_t nextCreationOrder_ = 1;

    std::vector<Component*> updateList_;
    std::vector<Component*> lateUpdateList_;
    std::vector<Component*> fixedUpdateList_;
    std::vector<Component*> startQueue_;
    bool listsNeedCompaction_ = false;

    int deferDepth_ = 0;
    std::vector<GameObject*> deferredObjects_;

    // Scenes and their requests.
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    Scene* building_ = nullptr;
    std::map<int, SceneEntry> sceneRegistry_;
    std::vector<SceneRequest> sceneRequests_;
    Event<SceneInfo, SceneInfo> activeSceneChanged_;

    // Routines' waits and delayed calls.
    std::priority_queue<Wait, std::vector<Wait>, DueLater> gameTimeWaits_;
    std::priority_queue<Wait, std::vector<Wait>, DueLater> realTimeWaits_;
    std::vector<Wait> nextFrameWaits_;
    std::vector<Wait> endOfFrameWaits_;
    std::vector<Wait> conditionWaits_;
    std::uint64_t waitSequence_ = 0;
    std::vector<std::shared_ptr<detail::RoutineState>> freeRoutines_;
    std::size_t freeRoutinePruneAt_ = 16;

    std::vector<PendingInvoke> invokes_;
    std::vector<PendingDestroy> delayedDestroys_;

    // Systems, services.
    std::vector<System> systems_;
    int nextSystemId_ = 1;

    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    std::vector<std::type_index> serviceOrder_;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    Engine* previous_ = nullptr;
};

} // namespace engine
