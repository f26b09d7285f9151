// The engine's start and teardown, and the application events it passes on.

#include "engine/core/Engine.hpp"

#include "engine/core/EngineInternal.hpp"

namespace engine {

using detail::Guarded;

namespace detail {
Engine* g_currentEngine = nullptr;
} // namespace detail

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
    previous_ = detail::g_currentEngine;
    detail::g_currentEngine = this;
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
    detail::g_currentEngine = previous_;
}

Engine* Engine::Current() { return detail::g_currentEngine; }

// Tears down scenes first, then the persistent scene, then objects that are deferred or left over,
// then routines and services. The passes overlap, which works because DestroyObject returns at
// once for an object already marked.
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
    // Services go in reverse of serviceOrder_, so each can still use those listed before it while
    // it is being destroyed.
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
}

void Engine::SetApplicationPaused(bool paused) {
    // Index loops, because a hook may create objects or components and so reallocate the vectors.
    // New ones are appended and are reached as well.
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
    // Set before the hooks run, so an OnApplicationQuit that calls Quit again returns at once.
    quitRequested_ = true;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        for (std::size_t j = 0; j < go->components_.size(); ++j) {
            Component* c = go->components_[j].get();
            if (c->isActiveAndEnabled()) Guarded(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
        }
    }
}

} // namespace engine
