#pragma once

#include "engine/core/Object.hpp"

#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// A list of actions invoked together. Listeners wired by scene builders
/// (persistent) are kept apart from listeners added by code: RemoveAllListeners
/// removes only the latter. A persistent listener may name a target object; it
/// is skipped once the target is destroyed, and Instantiate points it at the copy.
/// Adding or removing listeners while the event fires is safe: removed ones do
/// not run, added ones run from the next Invoke.
template <class... Args>
class Event {
public:
    using Action = std::function<void(Args...)>;
    using TargetAction = std::function<void(Object*, Args...)>;

    Event() = default;
    /// A copy carries only the scene-wired listeners; code listeners belong to their adder.
    Event(const Event& other) { CopyPersistent(other); }
    Event& operator=(const Event& other) {
        if (this != &other) {
            listeners_.clear();
            CopyPersistent(other);
        }
        return *this;
    }
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    /// Adds a code listener; returns an id for RemoveListener.
    int AddListener(Action action) {
        return Add(Listener{nextId_, false, {}, [a = std::move(action)](Object*, Args... args) { a(args...); }});
    }
    void RemoveListener(int id) {
        for (auto& l : listeners_)
            if (l.id == id) l.removed = true;
        Compact();
    }
    /// Removes every listener added by code; scene-wired ones stay.
    void RemoveAllListeners() {
        for (auto& l : listeners_)
            if (!l.persistent) l.removed = true;
        Compact();
    }

    /// Scene wiring: an action with no target.
    void AddPersistentListener(Action action) {
        Add(Listener{nextId_, true, {}, [a = std::move(action)](Object*, Args... args) { a(args...); }});
    }
    /// Scene wiring: an action on `target`, which it receives as its first argument.
    void AddPersistentListener(Object* target, TargetAction action) {
        Add(Listener{nextId_, true, Ref<Object>(target), std::move(action)});
    }
    /// Scene wiring: a member function of a target component or object.
    template <class C>
    void AddPersistentListener(C* target, void (C::*method)(Args...)) {
        AddPersistentListener(static_cast<Object*>(target),
                              [method](Object* o, Args... args) { (static_cast<C*>(o)->*method)(args...); });
    }

    void Invoke(Args... args) {
        ++firing_;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
            Listener& l = listeners_[i];
            if (l.removed) continue;
            if (l.hasTarget) {
                Object* target = l.target.get();
                if (!target) continue;
                auto call = l.call; // the listener may remove itself while it runs
                call(target, args...);
            } else {
                auto call = l.call;
                call(nullptr, args...);
            }
        }
        --firing_;
        Compact();
    }

    std::size_t GetPersistentEventCount() const { return Count(true); }
    std::size_t ListenerCount() const { return Count(false) + Count(true); }

    /// Instantiate: targets inside the copied tree now point at their copies.
    void RemapRefs(const RemapTable& table) {
        for (auto& l : listeners_) RemapRef(l.target, table);
    }

private:
    struct Listener {
        int id = 0;
        bool persistent = false;
        Ref<Object> target;
        TargetAction call;
        bool hasTarget = false;
        bool removed = false;

        Listener(int i, bool p, Ref<Object> t, TargetAction c)
            : id(i), persistent(p), target(std::move(t)), call(std::move(c)), hasTarget(static_cast<bool>(target)) {}
    };

    void CopyPersistent(const Event& other) {
        for (const auto& l : other.listeners_)
            if (l.persistent && !l.removed) listeners_.push_back(l);
        nextId_ = other.nextId_;
    }
    int Add(Listener listener) {
        listeners_.push_back(std::move(listener));
        return nextId_++;
    }
    void Compact() {
        if (firing_ == 0) std::erase_if(listeners_, [](const Listener& l) { return l.removed; });
    }
    std::size_t Count(bool persistent) const {
        std::size_t n = 0;
        for (const auto& l : listeners_)
            if (!l.removed && l.persistent == persistent) ++n;
        return n;
    }

    std::vector<Listener> listeners_;
    int nextId_ = 1;
    int firing_ = 0;
};

} // namespace engine
