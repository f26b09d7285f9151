#include "engine/navigation/NavMeshImpl.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"

#include <recastnavigation/DetourCommon.h>

namespace engine {

using namespace detail;

NavMesh::NavMesh(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    // The callback captures this, so the destructor removes the system before anything else goes
    // away.
    systemId_ = engine_.AddSystem(FramePhase::Update, [this] { Step(Time::deltaTime()); });
}

NavMesh::~NavMesh() {
    engine_.RemoveSystem(systemId_);
    // Agents can outlive the mesh; clearing these fields keeps them from calling back into a
    // destroyed object or using a stale crowd index.
    for (NavMeshAgent* agent : agents_) {
        agent->mesh_ = nullptr;
        agent->crowdIndex_ = -1;
    }
}

bool NavMesh::isBuilt() const { return impl_->built(); }
int NavMesh::polygonCount() const { return impl_->polyCount; }

// Replaces the whole mesh from the components active right now. Agents stay registered whether or
// not it succeeds, and a failure leaves no mesh at all rather than the previous one.
bool NavMesh::Build() {
    std::vector<std::array<Vector3, 4>> tops;
    std::vector<std::array<Vector3, 8>> boxes;
    engine_.ForEachRoot([&](GameObject* root) {
        for (NavMeshSurface* s : root->GetComponentsInChildren<NavMeshSurface>())
            if (s->isActiveAndEnabled()) tops.push_back(s->WorldTopCorners());
        for (NavMeshObstacle* o : root->GetComponentsInChildren<NavMeshObstacle>())
            if (o->isActiveAndEnabled() && o->carve) boxes.push_back(o->WorldCorners());
    });

    // Agents leave the old crowd and come back onto the new mesh where they stand.
    std::vector<Vector3> velocities;
    // Filled in the order of agents_, because the loop that seats the agents again matches entries
    // by index. The velocities must be read before Reset destroys the old crowd.
    velocities.reserve(agents_.size());
    for (NavMeshAgent* agent : agents_) {
        Vector3 v{0.0f};
        if (agent->crowdIndex_ >= 0) v = Vec(impl_->crowd->getAgent(agent->crowdIndex_)->vel);
        velocities.push_back(v);
        Unseat(agent);
    }
    impl_->Reset();

    if (tops.empty() || !impl_->BuildMesh(settings, tops, boxes)) {
        // A failed bake can leave floors, or even a crowd, behind; without this second Reset,
        // isBuilt could report a mesh that is not usable.
        impl_->Reset();
        Log::Warning(tops.empty() ? "NavMesh.Build: no active NavMeshSurface; agents stand until a surface is added."
                                  : "NavMesh.Build: the surfaces give no walkable area; agents stand still.");
        // Moving agents go back to waiting, so the next successful Build sends them to the same
        // destination_ again.
        for (NavMeshAgent* agent : agents_)
            if (agent->goal_ == NavMeshAgent::Goal::Moving) agent->goal_ = NavMeshAgent::Goal::AwaitingMesh;
        return false;
    }

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* agent = agents_[i];
        Seat(agent, agent->transform()->position());
        if (agent->crowdIndex_ < 0) continue;
        // A newly added crowd agent starts at rest. Giving back the old velocity lets a walking
        // agent carry on through a rebuild without stopping first.
        if (dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent->crowdIndex_)) dtVcopy(ag->vel, Ptr(velocities[i]));
        using Goal = NavMeshAgent::Goal;
        // A refused destination is tried again: moved furniture may have opened the way.
        if (agent->goal_ == Goal::Moving || agent->goal_ == Goal::AwaitingMesh || agent->goal_ == Goal::Refused)
            RequestDestination(agent, agent->destination_, true);
    }
    return true;
}

// Removes the mesh but keeps agents registered and their destinations stored. Agents leave the
// crowd before Reset destroys it, so none keeps an index into it.
void NavMesh::Clear() {
    for (NavMeshAgent* agent : agents_) {
        Unseat(agent);
        if (agent->goal_ == NavMeshAgent::Goal::Moving) agent->goal_ = NavMeshAgent::Goal::AwaitingMesh;
        agent->velocity_ = Vector3{0.0f};
    }
    impl_->Reset();
}

} // namespace engine
