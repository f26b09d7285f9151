// Objects and components through their lives: creation into a scene or under a parent, the
// hooks as they wake, enable and disable (held back while a scene builds), destruction,
// and the release of destroyed objects at the end of the frame.

#include "engine/core/Engine.hpp"

#include "engine/core/EngineInternal.hpp"

namespace engine {

using detail::Guarded;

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

} // namespace engine
