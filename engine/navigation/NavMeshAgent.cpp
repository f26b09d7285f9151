/*
 * Forwards an agent's requests to the nav mesh service it is registered with, and answers queries
 * from the goal and distance kept in the agent. While mesh_ is null, requests are refused with a
 * warning or settled locally.
 */
#include "engine/navigation/NavMeshAgent.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/navigation/NavMesh.hpp"

namespace engine {

NavMeshAgent::~NavMeshAgent() {
    // The service lists agents by raw pointer, so the agent must leave that list before its memory
    // goes.
    if (mesh_) mesh_->Unregister(this);
}

void NavMeshAgent::OnEnable() {
    // A reactivated agent walks again: a stop left over from its last walk is dropped.
    isStopped = false;
    // Reset together with isStopped so that the two agree when the agent registers.
    appliedStopped_ = false;
    if (Engine* engine = Engine::Current()) engine->GetService<NavMesh>().Register(this);
}

void NavMeshAgent::OnDisable() {
    if (mesh_) mesh_->Unregister(this);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!mesh_ || !isActiveAndEnabled()) {
        Log::Warning("NavMeshAgent.SetDestination: the agent on \"" + name() +
                     "\" is not active; enable it before giving it a destination.");
        return false;
    }
    return mesh_->RequestDestination(this, target, false);
}

void NavMeshAgent::ResetPath() {
    if (mesh_) {
        mesh_->ResetPath(this);
    } else {
        // With no service to ask, clearing the goal here makes hasPath false and remainingDistance
        // 0.
        goal_ = Goal::None;
        remaining_ = 0.0f;
    }
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!mesh_) {
        Log::Warning("NavMeshAgent.Warp: the agent on \"" + name() + "\" is not active.");
        return false;
    }
    return mesh_->Warp(this, position);
}

float NavMeshAgent::remainingDistance() const {
    switch (goal_) {
    case Goal::None: return 0.0f;
    case Goal::Refused:
    case Goal::AwaitingMesh: return std::numeric_limits<float>::infinity();
    // Infinity while planning keeps a test such as remainingDistance() <= 0.5 from passing on a
    // stale distance.
    case Goal::Moving: return pathPending() ? std::numeric_limits<float>::infinity() : remaining_;
    case Goal::Arrived: return remaining_;
    }
    return 0.0f;
}

bool NavMeshAgent::pathPending() const { return mesh_ && mesh_->IsPending(this); }

bool NavMeshAgent::hasPath() const { return goal_ == Goal::Moving || goal_ == Goal::Arrived; }

bool NavMeshAgent::isOnNavMesh() const { return mesh_ && mesh_->IsOnMesh(this); }

} // namespace engine
