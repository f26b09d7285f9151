#pragma once

#include "game/core/Singleton.hpp"

namespace game {

/// A Singleton that survives scene changes. When one is created while another
/// lives, the newcomer destroys its own object. A subclass that overrides Awake
/// calls SingletonDoNotDestroy<T>::Awake() first and stops if its object was destroyed.
template <class T>
class SingletonDoNotDestroy : public Singleton<T> {
public:
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (T* cached = Singleton<T>::cache_.get(); cached && cached != self) {
            engine::Destroy(this->gameObject());
            return;
        }
        Singleton<T>::cache_ = self;
        engine::DontDestroyOnLoad(this->gameObject());
    }
};

} // namespace game
