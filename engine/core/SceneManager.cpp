// Scene requests and their activation: single loads, background loads whose activation is
// held back, the drop of a held-back load nobody can let in any more, and SceneManager.

#include "engine/core/Engine.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/StopRequest.hpp"

#include <algorithm>
#include <utility>

namespace engine {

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

bool Engine::IsPrepared(const Scene* scene) const {
    for (const auto& request : sceneRequests_)
        if (request.prepared == scene) return true;
    return false;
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
