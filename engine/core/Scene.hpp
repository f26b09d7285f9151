#pragma once

#include "engine/core/CoroutineSupport.hpp"
#include "engine/core/Event.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A loaded scene: its root objects in order. Owned by the engine.
class Scene {
public:
    const std::string& name() const { return name_; }
    /// Build index, or -1 for the scene that survives loads.
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    /// Root objects in order (destroyed ones are gone at the end of the frame).
    const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject*);

    std::string name_;
    int buildIndex_ = -1;
    bool loaded_ = false;    ///< listed among the loaded scenes
    bool activated_ = false; ///< its objects' lifecycle hooks run
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> held_; ///< built but not yet woken (background load)
};

/// Summary of a scene handed to scene events (the scene itself may be gone).
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

/// Progress of a background load. Progress stops at 0.9 while activation is held back.
class AsyncOperation {
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

    // co_await a load: resumes once it is done. The awaiter holds a pointer so the
    // compiler never awaits a copy of the operation.
    struct Awaiter {
        AsyncOperation* operation;
        bool await_ready() const { return operation->done_; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const {}
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    friend class Engine;
    float progress_ = 0.0f;
    bool done_ = false;
};

/// Builds a scene's objects. Runs with lifecycle hooks held back.
using SceneBuilder = std::function<void(Scene&)>;

struct SceneManager {
    /// Registers the builder of a build index (the game's four scenes).
    static void Register(int buildIndex, std::string name, SceneBuilder builder);
    /// Replaces every loaded scene by `buildIndex` at the end of this frame.
    static void LoadScene(int buildIndex);
    /// Builds the scene in the background; it replaces the loaded ones once
    /// ready and `allowSceneActivation` is true. A load held back whose operation
    /// nobody else holds any more (its routine was cancelled) can never be let in:
    /// it is dropped with a warning, its built scene destroyed, so later loads go on.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static Scene* GetActiveScene();
    static int sceneCount();
    /// Loaded scene by position, in load order (the surviving scene not included).
    static Scene* GetSceneAt(int index);
    /// The scene that holds objects kept across loads.
    static Scene* PersistentScene();
    /// Raised after a new scene has become the active one: (previous, new).
    static Event<SceneInfo, SceneInfo>& activeSceneChanged();
};

} // namespace engine
