#pragma once

#include "engine/core/Engine.hpp"

namespace game {

/// Base of a scene component of which a scene holds one. Instance() returns the
/// cached instance while it lives, else an active one found in the loaded
/// scenes, else a new object named after T with a fresh T. Creating the
/// component does nothing, so the first use finds it.
template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (T* cached = cache_.get()) return cached;
        engine::Engine* engine = engine::Engine::Current();
        if (!engine) return nullptr;
        T* found = engine->FindObjectOfType<T>();
        if (!found) found = engine::GameObject::Create(engine::detail::ComponentTypeOf<T>().name)->template AddComponent<T>();
        cache_ = found;
        return found;
    }

protected:
    static inline engine::Ref<T> cache_;
};

} // namespace game
