#pragma once

#include "engine/core/Fields.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Task.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Collider;
class Component;
class Engine;
class GameObject;
class Scene;
class Transform;

namespace detail {

struct TreeCopier;

/// Per-type operations a component needs for Instantiate and the update lists.
struct ComponentType {
    std::string name; ///< unqualified class name
    std::unique_ptr<Component> (*create)();
    void (*copyFields)(const Component& from, Component& to, const RemapTable& table);
    bool hasUpdate = false;
    bool hasLateUpdate = false;
    bool hasFixedUpdate = false;
};

std::string UnqualifiedTypeName(const char* mangled);

template <class T>
void RemapValue(T& value, const RemapTable& table);

template <class T>
void RemapValue(T& value, const RemapTable& table) {
    using V = std::remove_cvref_t<T>;
    if constexpr (IsRef<V>::value) {
        RemapRef(value, table);
    } else if constexpr (requires { value.RemapRefs(table); }) {
        value.RemapRefs(table);
    } else if constexpr (IsVector<V>::value) {
        for (auto& element : value) RemapValue(element, table);
    } else if constexpr (Reflected<V>) {
        VisitFields(value, [&](std::string_view, auto& field) { RemapValue(field, table); });
    }
}

template <class T>
void CopyFields(const Component& from, Component& to, const RemapTable& table) {
    if constexpr (Reflected<T>) {
        auto src = static_cast<const T&>(from).FieldRefs();
        auto dst = static_cast<T&>(to).FieldRefs();
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((std::get<I>(dst) = std::get<I>(src), RemapValue(std::get<I>(dst), table)), ...);
        }(std::make_index_sequence<std::tuple_size_v<decltype(src)>>{});
    } else {
        (void)from, (void)to, (void)table;
    }
}

template <class T>
const ComponentType& ComponentTypeOf();

} // namespace detail

/// Base of every behaviour attached to a GameObject. The engine calls the hooks:
///  Awake      - once, when the object is first active in the hierarchy (after a
///               scene builder or Instantiate has filled the fields);
///  OnEnable / OnDisable - each time the component becomes active and enabled, or stops;
///  Start      - once, before its first Update (the frame after it became active);
///  Update, LateUpdate, FixedUpdate - per frame / per fixed step while active and enabled;
///  OnDestroy  - when destroyed (after OnDisable), if Awake ran;
///  OnTriggerEnter/Exit - trigger contact; OnApplicationPause / OnApplicationQuit.
/// Within a phase, components run in creation order.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    /// The object's name.
    const std::string& name() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return activeEnabled_; }
    /// True once Start has run.
    bool started() const { return started_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    /// Starts a routine that stops when this object is deactivated or destroyed.
    /// Refused (with a warning) while the object is inactive.
    Coroutine StartCoroutine(Task task);
    /// Starts a routine that runs on across deactivation; cancelled when this component is destroyed.
    Coroutine StartAsync(Task task);
    void StopCoroutine(const Coroutine& routine);
    /// Stops the routines started with StartCoroutine (async routines run on).
    void StopAllCoroutines();

    /// Calls `method` on this component after `seconds` of game time.
    template <class C>
    void Invoke(void (C::*method)(), float seconds) {
        InvokeAction([this, method] { (static_cast<C*>(this)->*method)(); }, seconds);
    }
    /// Calls `action` after `seconds` of game time unless CancelInvoke is called first.
    void InvokeAction(std::function<void()> action, float seconds);
    /// Cancels every delayed call pending on this component.
    void CancelInvoke();
    /// True while a delayed call is pending.
    bool IsInvoking() const { return pendingInvokes_ > 0; }

    const detail::ComponentType& type() const { return *type_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Transform;

    GameObject* gameObject_ = nullptr;
    const detail::ComponentType* type_ = nullptr;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::size_t routinePruneAt_ = 16;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool activeEnabled_ = false;
    bool destroyed_ = false;
    bool queuedForStart_ = false;
    int pendingInvokes_ = 0;
    unsigned invokeGeneration_ = 0;
    std::uint64_t creationOrder_ = 0;

    Coroutine Launch(Task task, bool async);
    void StopRoutines(bool includeAsync);
};

/// Position, rotation and scale of an object, relative to its parent; every
/// GameObject has exactly one, created with it. World values are computed from
/// the hierarchy (cached until something above changes).
class Transform final : public Component {
public:
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalPosition(const Vector3& position);
    void SetLocalRotation(const Quaternion& rotation);
    void SetLocalScale(const Vector3& scale);
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
    /// World scale, ignoring shear.
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    Vector3 forward() const { return rotation() * math::Forward; }
    Vector3 right() const { return rotation() * math::Right; }
    Vector3 up() const { return rotation() * math::Up; }

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(rotation()) * world; }
    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
    /// Turns by Euler angles (degrees) about the object's own axes.
    void Rotate(const Vector3& degrees) { SetLocalRotation(localRotation_ * math::Euler(degrees)); }
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = math::Up);

    Transform* parent() const { return parent_; }
    Transform* root() const;
    /// Re-parents (null: becomes a root of its scene). With `worldPositionStays`
    /// the world pose is kept; otherwise the local pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// Child by name, or by a path of names joined by '/'; null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    /// Grows whenever this transform or one above it moves (physics syncs on it).
    std::uint64_t WorldStamp() const;
    /// The stamp of the latest move of any transform; unchanged means nothing moved.
    static std::uint64_t LatestStamp();

private:
    friend class GameObject;
    friend class Engine;

    void MarkDirty();
    void Touch();

    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4 world_{1.0f};
    mutable bool dirty_ = true;
    std::uint64_t stamp_ = 0;
    mutable std::uint64_t worldStamp_ = 0; ///< the latest stamp_ up the chain, valid while clean
};

/// A named thing in a scene: transform, tag, layer, active flag and components.
/// Owned by the engine (per scene); refer to it through Ref<GameObject>.
class GameObject final : public Object {
public:
    /// Creates an active object in the scene being built, else the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// The first active object with this name (or path of names from a root), else null.
    static GameObject* Find(std::string_view nameOrPath);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_; }
    Scene* scene() const;
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    /// Adds a component; its Awake and OnEnable run at once when the object is
    /// active (after the build, while a scene builder or Instantiate runs).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Attach(std::move(component), detail::ComponentTypeOf<T>());
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        return found;
    }
    /// Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject*);
    friend struct detail::TreeCopier;

    GameObject() = default;

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject()->CollectInChildren(found, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component, const detail::ComponentType& type);
    void UpdateHierarchyActive();

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr; ///< the scene of a root; children follow their root
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool lifecycleHeld_ = false; ///< hooks wait until the build or copy is complete
    std::size_t poolIndex_ = 0;
};

// --- Component inline helpers ---------------------------------------------------------

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

namespace detail {

template <class T>
const ComponentType& ComponentTypeOf() {
    static const ComponentType type = [] {
        ComponentType t;
        t.name = UnqualifiedTypeName(typeid(T).name());
        if constexpr (std::is_default_constructible_v<T>)
            t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        else
            t.create = nullptr;
        t.copyFields = &CopyFields<T>;
        t.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        t.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        t.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
        return t;
    }();
    return type;
}

} // namespace detail

/// Destroys an object (and its children) or a component. It counts as destroyed
/// at once (Refs read empty, routines stop, OnDisable/OnDestroy run); memory is
/// released at the end of the frame.
void Destroy(Object* object);
/// Destroys after `seconds` of game time.
void Destroy(Object* object, float seconds);
/// Keeps a root object (with its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

/// Deep-copies an object tree: the copy is named "<name>(Clone)", component
/// fields are copied, and Refs into the copied tree point into the copy. Its
/// components wake once the whole copy exists. Placed under `parent` keeping its
/// local pose (null: a root of the active scene at the template's world pose).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
/// Copies the component's object and returns the copy's matching component.
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent = nullptr);
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);

namespace detail {
GameObject* InstantiateTree(const GameObject* original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, RemapTable* table);
}

template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, Transform* parent) {
    RemapTable table;
    detail::InstantiateTree(original->gameObject(), parent, nullptr, nullptr, &table);
    return static_cast<T*>(table.at(original));
}
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T* original, const Vector3& position, const Quaternion& rotation, Transform* parent) {
    RemapTable table;
    detail::InstantiateTree(original->gameObject(), parent, &position, &rotation, &table);
    return static_cast<T*>(table.at(original));
}

/// Holds back Awake/OnEnable of everything created while it lives; they run,
/// in creation order, when the outermost scope ends.
class DeferLifecycle {
public:
    DeferLifecycle();
    ~DeferLifecycle();
    DeferLifecycle(const DeferLifecycle&) = delete;
    DeferLifecycle& operator=(const DeferLifecycle&) = delete;
};

} // namespace engine
