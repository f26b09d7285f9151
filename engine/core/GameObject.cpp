/*
 * Ties objects, components and transforms into one tree and hands their lifecycle to the running
 * engine. Moving a transform stamps it and marks the subtree dirty; world matrices are rebuilt
 * only when read. Activity flows downwards: a change of flag or parent recomputes the hierarchy
 * flag and tells the engine about each object whose flag changed. Copying a tree takes two passes
 * inside a DeferLifecycle scope: objects and components are made first, then fields are copied
 * with references remapped. Scheduling, destruction and routine resumption are passed to Engine.
 */
#include "engine/core/GameObject.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <algorithm>
#include <cxxabi.h>

namespace engine {

namespace detail {

std::string UnqualifiedTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle returns a malloc'd buffer, so the caller must free it, and only after `name`
    // has taken its copy; freeing null after a failure does nothing.
    std::free(demangled);
    // Template arguments must go before the namespace is cut. "game::Pool<game::Enemy>" becomes
    // "game::Pool", then "Pool"; in the other order the last "::" would be the one inside the
    // brackets, leaving "Enemy>".
    if (auto angle = name.find('<'); angle != std::string::npos) name.resize(angle);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

} // namespace detail

namespace {

// For calls that make no sense without an engine: logs and aborts instead of returning null. Code
// that can do without one asks Engine::Current() and checks the result.
Engine& RunningEngine() {
    Engine* engine = Engine::Current();
    if (!engine) {
        Log::Error("No engine is running");
        std::abort();
    }
    return *engine;
}

// Shared by all transforms and raised by every Touch, so of two stamps the larger marks the later
// change.
std::uint64_t g_transformStamp = 0;

} // namespace

// --- Component -------------------------------------------------------------------------

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->tag == tag; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // Without an engine the flag still changes; there is just no activation to refresh.
    if (Engine* engine = Engine::Current()) engine->RefreshActivation(this);
}

// Needs an object active in the hierarchy, unlike StartAsync. A refused start returns an empty
// Coroutine.
Coroutine Component::StartCoroutine(Task task) {
    if (destroyed_) return {};
    if (!gameObject_->activeInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + gameObject_->name +
                     "' is inactive");
        return {};
    }
    return Launch(std::move(task), false);
}

// Also starts on inactive objects. The async mark makes StopAllCoroutines pass the routine over.
Coroutine Component::StartAsync(Task task) {
    if (destroyed_) return {};
    return Launch(std::move(task), true);
}

Coroutine Component::Launch(Task task, bool async) {
    return Coroutine(RunningEngine().StartRoutine(std::move(task), this, async));
}

void Component::StopCoroutine(const Coroutine& routine) {
    auto state = routine.state().lock();
    // The handle does not keep the routine alive, so the state may already be gone. A routine
    // owned by another component is left running.
    if (!state || state->owner != this) return;
    RunningEngine().CancelRoutine(state);
}

void Component::StopAllCoroutines() { StopRoutines(false); }

void Component::StopRoutines(bool includeAsync) {
    Engine* engine = Engine::Current();
    auto routines = routines_; // cancelling may run code that starts new routines
    for (auto& state : routines)
        if (includeAsync || !state->async) engine->CancelRoutine(state);
    // Erases by state instead of clearing the list, so async routines that were passed over and
    // routines started during the cancelling stay tracked.
    std::erase_if(routines_, [](const auto& r) { return r->done || r->cancelled; });
}

void Component::InvokeAction(std::function<void()> action, float seconds) {
    if (destroyed_) return;
    ++pendingInvokes_;
    RunningEngine().ScheduleInvoke(this, std::move(action), seconds);
}

// Leaves the engine's queue as it is; only the generation moves on and the count restarts. Each
// PendingInvoke carries a generation of its own to tell earlier requests from later ones.
void Component::CancelInvoke() {
    ++invokeGeneration_;
    pendingInvokes_ = 0;
}

// --- Transform -------------------------------------------------------------------------

void Transform::Touch() {
    // Stamped even if the transform is already dirty, when MarkDirty returns at once; otherwise a
    // second move before the next read would not show in the stamps.
    stamp_ = ++g_transformStamp;
    MarkDirty();
}

void Transform::MarkDirty() {
    // A dirty transform has only dirty descendants, so the walk can stop there.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& position) {
    localPosition_ = position;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& rotation) {
    // mat4_cast and the products in rotation() expect a unit quaternion; another length would leak
    // scale into the matrix.
    localRotation_ = glm::normalize(rotation);
    Touch();
}
void Transform::SetLocalScale(const Vector3& scale) {
    localScale_ = scale;
    Touch();
}

// Rebuilds the cached matrix only when dirty, applying scale first, then rotation, then
// translation. With scale 2, no rotation and position (1,0,0), the local point (3,0,0) lands at
// (7,0,0). The result refers to the cache, so a later rebuild changes what the caller sees.
const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        // The recursion cleans all ancestors before this transform, so a clean transform never
        // sits below a dirty one. MarkDirty's early stop depends on that.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        // Must follow the parent's rebuild, which refreshes its worldStamp_. The newest change in
        // the chain wins: own stamp 5 under a parent's 9 gives 9.
        worldStamp_ = parent_ ? std::max(stamp_, parent_->worldStamp_) : stamp_;
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

Quaternion Transform::rotation() const {
    // Composes quaternions up the chain instead of extracting them from the matrix, so scale
    // cannot distort the result.
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

// Multiplies axis by axis and ignores rotation, so below a rotated parent with uneven scale it
// only approximates the scaling in the matrix.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vector3& position) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const Quaternion& rotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left. A parent
    // turned 90 degrees about Y and a wanted 120 about Y give a local 30.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(world, 1.0f));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 direction = worldTarget - position();
    // A target practically at this position gives no direction to normalise, so the rotation stays
    // as it is.
    if (glm::length(direction) < 1e-6f) return;
    SetRotation(math::LookRotation(direction, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which also makes SetParent refuse to parent an object
// to itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would leave root() and the recursive world getters without an end.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make '" + gameObject()->name + "' a child of its own descendant '" +
                   parent->gameObject()->name + "'");
        return;
    }
    GameObject* self = gameObject();
    // The world pose and scene must be read before relinking, since all of them are found by
    // walking up through parent_.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    Scene* scene = self->scene();

    if (parent_) {
        std::erase(parent_->children_, this);
    } else if (scene) {
        std::erase(scene->roots_, self);
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // Only roots hold a scene pointer; a child finds its scene through its root. Detaching
        // therefore makes the object a root of the scene it was in, and a new parent takes it into
        // that parent's scene.
        self->scene_ = nullptr;
    } else {
        self->scene_ = scene;
        if (scene) scene->roots_.push_back(self);
    }
    dirty_ = false; // force the walk below to reach every descendant
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // Dividing by the new parent's scale keeps the world scale: 6 under a parent of 2 becomes
        // a local 3. An axis where the parent's scale is 0 gets 0 instead of a division by zero.
        const Vector3 parentScale = parent ? parent->lossyScale() : Vector3(1.0f);
        SetLocalScale(Vector3(parentScale.x != 0.0f ? worldScale.x / parentScale.x : 0.0f,
                              parentScale.y != 0.0f ? worldScale.y / parentScale.y : 0.0f,
                              parentScale.z != 0.0f ? worldScale.z / parentScale.z : 0.0f));
    } else {
        // Local values stay, but the world pose may differ under the new parent, so a fresh stamp
        // is needed for WorldStamp to show it.
        Touch();
    }
    // Comes last because activation hooks may run here and should find the links and pose
    // finished.
    self->UpdateHierarchyActive();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Counts among the parent's children, or among the scene's roots for a root; an object with
// neither gets 0.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* scene = gameObject()->scene_) {
        auto& roots = scene->roots_;
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

namespace {
template <class T>
void MoveWithin(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The item is already out of the list, so `index` is its final position: moving A to 2 in A B
    // C D gives B C A D. Values out of range go to the nearest end.
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, item);
}
} // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        MoveWithin(parent_->children_, this, index);
    } else if (Scene* scene = gameObject()->scene_) {
        MoveWithin(scene->roots_, gameObject(), index);
    }
}

// MoveWithin clamps the oversized index to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Follows the path one level of direct children at a time, inactive ones included. Empty parts are
// skipped, so "a//b" equals "a/b", and an empty path returns this transform. The first child with
// a matching name is taken without backtracking to a later one of the same name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (!child->gameObject()->destroyed_ && child->gameObject()->name == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

std::uint64_t Transform::WorldStamp() const {
    // Kept with the world matrix: a clean transform's chain has not moved since it was computed.
    localToWorldMatrix();
    return worldStamp_;
}

// While this value stays the same, no transform has been touched, so a caller can skip comparing
// WorldStamp one by one.
std::uint64_t Transform::LatestStamp() { return g_transformStamp; }

// --- GameObject ------------------------------------------------------------------------

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return RunningEngine().NewObject(std::move(name), parent, nullptr);
}

namespace {
GameObject* FindByName(GameObject* go, std::string_view name) {
    // Nothing below an inactive object is active in the hierarchy, so the whole branch can be
    // dropped.
    if (go->IsDestroyed() || !go->activeInHierarchy()) return nullptr;
    if (go->name == name) return go;
    for (Transform* child : go->transform()->children())
        if (GameObject* found = FindByName(child->gameObject(), name)) return found;
    return nullptr;
}
} // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    GameObject* found = nullptr;
    const bool isPath = nameOrPath.find('/') != std::string_view::npos;
    if (!isPath) {
        engine->ForEachRoot([&](GameObject* root) {
            // ForEachRoot cannot stop early; the check keeps the first match and skips the search
            // in later roots.
            if (!found) found = FindByName(root, nameOrPath);
        });
        return found;
    }
    std::string_view path = nameOrPath;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    // "/Level/Door/Handle" gives root name "Level" and rest "Door/Handle". For "/Level" the rest
    // is empty and Transform::Find returns the root itself. If a root of that name has no active
    // match, later roots with the same name are tried.
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    engine->ForEachRoot([&](GameObject* root) {
        if (found || root->name != rootName) return;
        if (Transform* t = root->transform()->Find(rest); t && t->gameObject()->activeInHierarchy())
            found = t->gameObject();
    });
    return found;
}

Scene* GameObject::scene() const { return transform_->root()->gameObject()->scene_; }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    UpdateHierarchyActive();
}

void GameObject::UpdateHierarchyActive() {
    const Transform* parent = transform_->parent();
    const bool active = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    // Descendants depend on this object only through this flag, so an unchanged value ends the
    // walk.
    if (active == activeInHierarchy_) return;
    // Set before the engine is told, so hooks and the children's own updates read the new value.
    activeInHierarchy_ = active;
    Engine* engine = Engine::Current();
    if (engine) engine->RefreshObject(this);
    auto children = transform_->children(); // hooks may re-parent
    // A child that a hook moved elsewhere was already updated by SetParent.
    for (Transform* child : children)
        if (child->parent() == transform_) child->gameObject()->UpdateHierarchyActive();
}

void GameObject::Attach(std::unique_ptr<Component> component, const detail::ComponentType& type) {
    Component* raw = component.get();
    // The owner and type must be set before the engine sees the component, since even name() and
    // transform() go through gameObject_.
    raw->gameObject_ = this;
    raw->type_ = &type;
    components_.push_back(std::move(component));
    Engine& engine = RunningEngine();
    engine.RegisterComponent(raw);
    // The held flag also keeps an object from being queued twice when several components are added
    // in one scope.
    if (!lifecycleHeld_ && engine.deferDepth_ > 0) {
        // Added inside a DeferLifecycle scope: wakes with everything else made there.
        lifecycleHeld_ = true;
        engine.deferredObjects_.push_back(this);
    }
    if (!lifecycleHeld_) engine.RefreshActivation(raw);
}

// --- Destroy, Instantiate ----------------------------------------------------------------

void Destroy(Object* object) {
    Engine* engine = Engine::Current();
    // Destroying null or an already destroyed object does nothing, so repeated calls do no harm.
    if (!object || object->IsDestroyed() || !engine) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        engine->DestroyObject(go);
    } else if (auto* component = dynamic_cast<Component*>(object)) {
        // GameObject code uses its transform without a null check, so the transform must live as
        // long as its object.
        if (dynamic_cast<Transform*>(component)) {
            Log::Error("Cannot destroy the Transform of '" + component->name() + "'; destroy its object instead");
            return;
        }
        engine->DestroyComponent(component);
    }
}

void Destroy(Object* object, float seconds) {
    if (!object || object->IsDestroyed()) return;
    if (seconds <= 0.0f) {
        Destroy(object);
        return;
    }
    RunningEngine().ScheduleDestroy(object, seconds);
}

void DontDestroyOnLoad(GameObject* object) {
    Engine& engine = RunningEngine();
    if (!object || object->IsDestroyed()) return;
    // A child belongs to the scene of its root, so it cannot be moved to another scene alone.
    if (object->transform()->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects; '" + object->name + "' has a parent");
        return;
    }
    if (!engine.persistent_) {
        engine.persistent_ = std::make_unique<Scene>();
        engine.persistent_->name_ = "DontDestroyOnLoad";
        engine.persistent_->loaded_ = true;
        engine.persistent_->activated_ = true;
    }
    Scene* from = object->scene_;
    // A repeated call leaves the object at its place among the persistent roots.
    if (from == engine.persistent_.get()) return;
    if (from) std::erase(from->roots_, object);
    object->scene_ = engine.persistent_.get();
    engine.persistent_->roots_.push_back(object);
}

namespace detail {

// An original component and its copy, kept until the whole tree exists and fields can be copied.
struct CopyPair {
    const Component* from;
    Component* to;
};

struct TreeCopier {
// First pass: builds the objects and default-constructed components depth first, recording each
// original and its copy in `table`. Field values wait for the second pass.
static GameObject* CopyTree(const GameObject* original, Transform* parent, std::string name, RemapTable& table,
                     std::vector<CopyPair>& pairs) {
    GameObject* copy = GameObject::Create(std::move(name), parent);
    copy->tag = original->tag;
    copy->layer = original->layer;
    const Transform* from = original->transform();
    Transform* to = copy->transform();
    to->SetLocalPosition(from->localPosition());
    to->SetLocalRotation(from->localRotation());
    to->SetLocalScale(from->localScale());
    // Object and transform get separate entries, since a field may refer to either.
    table[original] = copy;
    table[from] = to;
    if (!original->activeSelf()) copy->SetActive(false);
    for (const auto& component : original->components()) {
        // Create has already given the copy its transform, whose values were set above.
        if (component->IsDestroyed() || component.get() == from) continue;
        const ComponentType& type = component->type();
        if (!type.create) {
            Log::Error("Cannot copy component " + type.name + " of '" + original->name +
                       "': it has no default constructor");
            continue;
        }
        std::unique_ptr<Component> made = type.create();
        Component* raw = made.get();
        copy->Attach(std::move(made), type);
        raw->SetEnabled(component->enabled()); // held: no hook runs yet
        table[component.get()] = raw;
        pairs.push_back({component.get(), raw});
    }
    for (Transform* child : from->children())
        if (!child->gameObject()->IsDestroyed())
            CopyTree(child->gameObject(), to, child->gameObject()->name, table, pairs);
    return copy;
}
};

GameObject* InstantiateTree(const GameObject* original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, RemapTable* table) {
    if (!original || original->IsDestroyed()) {
        Log::Error("Instantiate was given an object that is null or destroyed");
        return nullptr;
    }
    RemapTable local;
    RemapTable& map = table ? *table : local;
    std::vector<CopyPair> pairs;
    GameObject* copy = nullptr;
    {
        DeferLifecycle hold; // every field is copied and remapped before any Awake runs
        copy = TreeCopier::CopyTree(original, parent, original->name + "(Clone)", map, pairs);
        // Runs only once the table is complete, so a component in the first child can refer to
        // something in the last child and still be pointed at its copy.
        for (const CopyPair& pair : pairs) pair.from->type().copyFields(*pair.from, *pair.to, map);
        Transform* t = copy->transform();
        // A given position and rotation are in world space. With only a parent, the copy keeps the
        // original's local pose under it. With neither, it takes the original's world pose: local
        // (1,0,0) under a parent at (10,0,0) puts the copy at (11,0,0), if that parent is neither
        // rotated nor scaled.
        if (position) {
            t->SetPosition(*position);
            t->SetRotation(rotation ? *rotation : Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        } else if (!parent) {
            t->SetPosition(original->transform()->position());
            t->SetRotation(original->transform()->rotation());
        }
    }
    return copy;
}

} // namespace detail

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return detail::InstantiateTree(original, parent, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return detail::InstantiateTree(original, parent, &position, &rotation, nullptr);
}

DeferLifecycle::DeferLifecycle() { ++RunningEngine().deferDepth_; }

DeferLifecycle::~DeferLifecycle() {
    Engine& engine = RunningEngine();
    // Scopes nest, and only the outermost one wakes the held objects; an Instantiate inside a
    // larger scope stays asleep until that scope ends.
    if (--engine.deferDepth_ == 0) {
        // The list is moved out first because hooks run by the release may open new scopes and
        // queue more objects, which would otherwise change the list being walked.
        auto held = std::move(engine.deferredObjects_);
        engine.deferredObjects_.clear();
        engine.ReleaseHeld(held);
    }
}

} // namespace engine
