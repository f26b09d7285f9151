#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace engine {

class Object;

namespace detail {
/// Shared by an object and every Ref to it; `target` becomes null the moment the
/// object is destroyed, so a Ref never dangles even before memory is released.
struct Anchor {
    Object* target = nullptr;
};
} // namespace detail

/// Base of everything a Ref can point at: game objects, components and assets.
class Object {
public:
    Object() : anchor_(std::make_shared<detail::Anchor>(detail::Anchor{this})) {}
    virtual ~Object() { anchor_->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// True once Destroy has been called on this object (or its owner).
    bool IsDestroyed() const { return anchor_->target == nullptr; }
    const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }

protected:
    friend class Engine;
    /// Cuts every Ref to this object; called when it is destroyed.
    void DetachAnchor() { anchor_->target = nullptr; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
};

/// Weak reference to an Object. Reads as empty once the target is destroyed.
/// Copyable; copying a component through Instantiate remaps Refs that point
/// inside the copied tree to their counterparts in the copy.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : anchor_(target ? static_cast<const Object*>(target)->anchor() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or null when unset or destroyed.
    T* get() const {
        if (!anchor_ || !anchor_->target) return nullptr;
        return static_cast<T*>(anchor_->target);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void reset() { anchor_.reset(); }
    /// A Ref to the object behind `anchor`, which must be a T.
    static Ref FromAnchor(std::shared_ptr<detail::Anchor> anchor) {
        Ref ref;
        ref.anchor_ = std::move(anchor);
        return ref;
    }
    /// The anchor, for remapping during Instantiate.
    const std::shared_ptr<detail::Anchor>& anchor() const { return anchor_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
};

/// Originals of a copied object tree mapped to their copies (used by Instantiate).
using RemapTable = std::unordered_map<const Object*, Object*>;

/// Points `ref` at the copy of its target when the target was copied too.
template <class T>
void RemapRef(Ref<T>& ref, const RemapTable& table) {
    const T* target = ref.get();
    if (!target) return;
    auto it = table.find(static_cast<const Object*>(target));
    if (it != table.end()) ref = Ref<T>::FromAnchor(it->second->anchor());
}

template <class T>
struct IsRef : std::false_type {};

template <class T>
struct IsRef<Ref<T>> : std::true_type {};

/// True for types that refer to scene objects or assets.
template <class T>
concept ObjectReference = IsRef<std::remove_cvref_t<T>>::value;

} // namespace engine
