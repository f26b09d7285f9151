#include "engine/physics/WorldImpl.hpp"

#include "engine/core/Log.hpp"

namespace engine {

using namespace detail;

void PhysicsWorld::Impl::UpdateTriggers() {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::pair<Collider*, Collider*>> now;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!InfoOf(o0).trigger && !InfoOf(o1).trigger) continue;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            if (point.getDistance() >= 0.0f) continue;
            ColliderProxy* c0 = ResolveCollider(o0, point.m_index0);
            ColliderProxy* c1 = ResolveCollider(o1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            if (c0->kind != ColliderKind::Trigger && c1->kind != ColliderKind::Trigger) continue;
            if (c0->id > c1->id) std::swap(c0, c1);
            now[{c0->id, c1->id}] = {c0->collider, c1->collider};
        }
    }

    std::vector<std::pair<std::pair<std::uint64_t, std::uint64_t>, std::pair<Collider*, Collider*>>> exits, enters;
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
        if (!now.count(it->first)) {
            exits.push_back(*it);
            it = triggerPairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& entry : now)
        if (!triggerPairs.count(entry.first)) enters.push_back(entry);

    auto alive = [&](const auto& entry) {
        return Registered(entry.second.first, entry.first.first) && Registered(entry.second.second, entry.first.second);
    };
    for (const auto& entry : exits) {
        if (!alive(entry)) continue;
        DeliverTrigger(entry.second.first, entry.second.second, false);
        if (alive(entry)) DeliverTrigger(entry.second.second, entry.second.first, false);
    }
    for (const auto& entry : enters) {
        // A pair counts as touching from its enter on, so a collider removed by
        // an earlier callback reports exits only for enters already delivered.
        if (!alive(entry)) continue;
        triggerPairs.insert(entry);
        DeliverTrigger(entry.second.first, entry.second.second, true);
        if (alive(entry)) DeliverTrigger(entry.second.second, entry.second.first, true);
    }
}

namespace {
/// True from the moment Destroy reaches the object: its transform, the first
/// component to go, is no longer found even while the rest are being disabled.
bool Dying(const GameObject* go) { return go->IsDestroyed() || go->GetComponent<Transform>() == nullptr; }
} // namespace

void PhysicsWorld::Impl::DeliverTrigger(Collider* self, Collider* other, bool enter) {
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
    for (GameObject* go : targets) {
        if (!go || Dying(go) || !go->activeInHierarchy()) continue;
        std::vector<Component*> components;
        for (const auto& c : go->components()) components.push_back(c.get());
        for (Component* c : components) {
            if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
            try {
                if (enter)
                    c->OnTriggerEnter(other);
                else
                    c->OnTriggerExit(other);
            } catch (const std::exception& e) {
                Log::Error(std::string("Exception in ") + c->type().name + (enter ? ".OnTriggerEnter" : ".OnTriggerExit") +
                           " on '" + c->name() + "': " + e.what());
            }
        }
    }
}

} // namespace engine
