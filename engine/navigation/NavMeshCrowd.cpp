#include "engine/navigation/NavMeshImpl.hpp"

#include "engine/core/Log.hpp"
#include "engine/navigation/NavMeshAgent.hpp"

#include <recastnavigation/DetourCommon.h>

#include <algorithm>
#include <limits>
#include <string>

namespace engine {

using namespace detail;

namespace {

constexpr float kMaxFollowedSpeed = 10.0f; ///< faster than this, a followed object was moved, not walked
// Local avoidance alone can leave an agent standing behind a body that does not give way (the
// player standing in a lane by the kerb): held up this long, it steps round it for a while.
constexpr float kHeldUpSpeed = 0.2f;
constexpr float kHeldUpSeconds = 1.0f;
constexpr float kSidestepSeconds = 2.5f;
constexpr float kArrivalSlack = 0.05f; ///< an agent this close to its destination counts as there

float FlatDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

void StandStill(dtCrowd& crowd, int index) {
    crowd.resetMoveTarget(index);
    if (dtCrowdAgent* ag = crowd.getEditableAgent(index)) {
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
    }
}

dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent) {
    dtCrowdAgentParams p{};
    if (agent.followsObject) {
        // A body the others avoid: no steering of its own, and it reaches any speed at once.
        p.radius = std::clamp(agent.radius, 0.05f, kMaxAgentRadius);
        p.height = std::max(agent.height, 0.1f);
        p.maxAcceleration = 1000.0f;
        p.maxSpeed = 100.0f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.updateFlags = 0;
        return p;
    }
    p.radius = std::clamp(agent.radius, 0.05f, kMaxAgentRadius);
    p.height = std::max(agent.height, 0.1f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = std::max(agent.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
}

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed;
}

} // namespace

float NavMesh::Impl::CorridorLength(const dtCrowdAgent& ag) const {
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    int count = 0;
    const float* target = ag.corridor.getTarget();
    query->findStraightPath(ag.npos, target, ag.corridor.getPath(), ag.corridor.getPathCount(), corners, flags,
                            nullptr, &count, kMaxCorners);
    if (count == 0) return dtVdist(ag.npos, target);
    float length = dtVdist(ag.npos, corners);
    for (int i = 1; i < count; ++i) length += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
    if (!(flags[count - 1] & DT_STRAIGHTPATH_END)) length += dtVdist(&corners[(count - 1) * 3], target);
    return length;
}

void NavMesh::Register(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) != agents_.end()) return;
    agents_.push_back(agent);
    agent->mesh_ = this;
    agent->goal_ = NavMeshAgent::Goal::None;
    agent->remaining_ = 0.0f;
    agent->requestQueued_ = false;
    agent->velocity_ = Vector3{0.0f};
    agent->steeringTarget_ = agent->transform()->position();
    agent->followedFrom_ = agent->transform()->position();
    if (isBuilt()) Seat(agent, agent->transform()->position());
    else agent->lastWritten_ = agent->transform()->position();
}

void NavMesh::Unregister(NavMeshAgent* agent) {
    Unseat(agent);
    agents_.erase(std::remove(agents_.begin(), agents_.end(), agent), agents_.end());
    agent->mesh_ = nullptr;
    agent->goal_ = NavMeshAgent::Goal::None;
    agent->remaining_ = 0.0f;
    agent->requestQueued_ = false;
    agent->velocity_ = Vector3{0.0f};
}

void NavMesh::Seat(NavMeshAgent* agent, const Vector3& position) {
    agent->lastWritten_ = agent->transform()->position();
    agent->velocity_ = Vector3{0.0f};
    agent->requestQueued_ = false;
    agent->appliedStopped_ = agent->isStopped;
    const dtCrowdAgentParams params = ParamsOf(*agent);
    const int index = impl_->crowd->addAgent(Ptr(position), &params);
    if (index < 0) {
        Log::Error("NavMesh: the crowd is full (" + std::to_string(settings.maxAgents) + " agents); \"" +
                   agent->name() + "\" stands still.");
        return;
    }
    agent->crowdIndex_ = index;
    agent->lastMeshPos_ = Vec(impl_->crowd->getAgent(index)->npos);
}

void NavMesh::Unseat(NavMeshAgent* agent) {
    if (agent->crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent->crowdIndex_);
    agent->crowdIndex_ = -1;
}

bool NavMesh::IsOnMesh(const NavMeshAgent* agent) const {
    if (agent->crowdIndex_ < 0 || !isBuilt()) return false;
    return impl_->crowd->getAgent(agent->crowdIndex_)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMesh::IsPending(const NavMeshAgent* agent) const {
    using Goal = NavMeshAgent::Goal;
    if (agent->goal_ == Goal::AwaitingMesh) return true;
    if (agent->goal_ != Goal::Moving || agent->isStopped) return false;
    if (agent->requestQueued_) return true;
    if (agent->crowdIndex_ < 0) return false;
    const unsigned char state = impl_->crowd->getAgent(agent->crowdIndex_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMesh::RequestDestination(NavMeshAgent* agent, const Vector3& target, bool quiet) {
    using Goal = NavMeshAgent::Goal;
    if (agent->followsObject) {
        if (!quiet) Log::Warning("NavMeshAgent.SetDestination: \"" + agent->name() + "\" follows its object; it goes nowhere of itself.");
        return false;
    }
    agent->destination_ = target;
    agent->requestQueued_ = false;
    agent->sidestepLeft_ = 0.0f;
    agent->heldUpFor_ = 0.0f;
    if (!isBuilt()) {
        agent->goal_ = Goal::AwaitingMesh;
        return true;
    }
    auto refuse = [&](const char* why) {
        agent->goal_ = Goal::Refused;
        agent->remaining_ = std::numeric_limits<float>::infinity();
        agent->velocity_ = Vector3{0.0f};
        if (agent->crowdIndex_ >= 0) StandStill(*impl_->crowd, agent->crowdIndex_);
        if (!quiet) Log::Warning("NavMeshAgent.SetDestination: \"" + agent->name() + "\" " + why + "; it stands still.");
        return false;
    };
    if (!IsOnMesh(agent)) return refuse("is not on the nav mesh");

    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent->crowdIndex_);
    const dtNavMeshQuery& q = *impl_->query;
    dtPolyRef targetRef = 0;
    float snapped[3];
    q.findNearestPoly(Ptr(target), Ptr(settings.destinationSearchExtents), &impl_->filter, &targetRef, snapped);
    if (!targetRef) return refuse("was sent to a destination away from the nav mesh");

    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtPolyRef startRef = ag->corridor.getFirstPoly();
    q.findPath(startRef, targetRef, ag->npos, snapped, &impl_->filter, polys.data(), &count, kMaxPathPolys);
    if (count == 0 || polys[static_cast<std::size_t>(count - 1)] != targetRef)
        return refuse("cannot reach its destination");

    std::vector<float> corners(kMaxCorners * 3);
    unsigned char flags[kMaxCorners];
    int cornerCount = 0;
    q.findStraightPath(ag->npos, snapped, polys.data(), count, corners.data(), flags, nullptr, &cornerCount,
                       kMaxCorners);
    float length = cornerCount > 0 ? dtVdist(ag->npos, corners.data()) : dtVdist(ag->npos, snapped);
    for (int i = 1; i < cornerCount; ++i)
        length += dtVdist(&corners[static_cast<std::size_t>(i - 1) * 3], &corners[static_cast<std::size_t>(i) * 3]);

    agent->goal_ = Goal::Moving;
    agent->targetRef_ = targetRef;
    agent->meshTarget_ = Vec(snapped);
    agent->remaining_ = length;
    agent->requestQueued_ = true; // handed to the crowd at its next step, unless stopped
    return true;
}

void NavMesh::ResetPath(NavMeshAgent* agent) {
    agent->goal_ = NavMeshAgent::Goal::None;
    agent->sidestepLeft_ = 0.0f;
    agent->heldUpFor_ = 0.0f;
    agent->remaining_ = 0.0f;
    agent->requestQueued_ = false;
    if (agent->crowdIndex_ >= 0) StandStill(*impl_->crowd, agent->crowdIndex_);
    agent->velocity_ = Vector3{0.0f};
}

bool NavMesh::Warp(NavMeshAgent* agent, const Vector3& position) {
    if (!isBuilt()) {
        Log::Warning("NavMeshAgent.Warp: there is no nav mesh to place \"" + agent->name() + "\" on.");
        return false;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(Ptr(position), impl_->crowd->getQueryHalfExtents(), &impl_->filter, &ref, nearest);
    if (!ref) {
        Log::Warning("NavMeshAgent.Warp: no nav mesh near the point given for \"" + agent->name() + "\".");
        return false;
    }
    ResetPath(agent);
    Unseat(agent);
    Transform* t = agent->transform();
    t->SetPosition({nearest[0], FloorHeight(nearest[0], nearest[2], nearest[1]), nearest[2]});
    Seat(agent, Vec(nearest));
    agent->steeringTarget_ = t->position();
    return true;
}

void NavMesh::Follow(NavMeshAgent* agent, float dt) {
    // Seated afresh where the object stands, at its exact place (it may stand nearer a wall than
    // the mesh reaches) and with the velocity it walked at, which the others' avoidance reads.
    const Vector3 here = agent->transform()->position();
    Vector3 velocity = dt > 0.0f ? (here - agent->followedFrom_) / dt : Vector3{0.0f};
    velocity.y = 0.0f;
    if (glm::length(velocity) > kMaxFollowedSpeed) velocity = Vector3{0.0f}; // put somewhere, not walked there
    agent->followedFrom_ = here;
    Unseat(agent);
    Seat(agent, here);
    if (agent->crowdIndex_ < 0) return;
    dtCrowd& crowd = *impl_->crowd;
    if (dtCrowdAgent* ag = crowd.getEditableAgent(agent->crowdIndex_)) {
        dtVcopy(ag->npos, Ptr(here));
        dtVcopy(ag->vel, Ptr(velocity));
        dtVcopy(ag->nvel, Ptr(velocity));
        dtVcopy(ag->dvel, Ptr(velocity));
    }
    agent->velocity_ = velocity;
}

void NavMesh::StepRound(NavMeshAgent* agent, float dt) {
    using Goal = NavMeshAgent::Goal;
    if (agent->followsObject || agent->crowdIndex_ < 0) return;
    dtCrowd& crowd = *impl_->crowd;
    auto backOnTheWay = [&] {
        agent->sidestepLeft_ = 0.0f;
        agent->heldUpFor_ = 0.0f;
        if (agent->goal_ == Goal::Moving && !agent->isStopped)
            crowd.requestMoveTarget(agent->crowdIndex_, static_cast<dtPolyRef>(agent->targetRef_), Ptr(agent->meshTarget_));
    };
    if (agent->goal_ != Goal::Moving || agent->isStopped) {
        if (agent->sidestepLeft_ > 0.0f) backOnTheWay();
        agent->heldUpFor_ = 0.0f;
        return;
    }
    const dtCrowdAgent* ag = crowd.getAgent(agent->crowdIndex_);
    const Vector3 at = Vec(ag->npos);
    if (agent->sidestepLeft_ > 0.0f) {
        agent->sidestepLeft_ -= dt;
        if (agent->sidestepLeft_ <= 0.0f || FlatDistance(at, agent->sidestepTo_) < 0.2f) backOnTheWay();
        return;
    }
    agent->heldUpFor_ = dtVlen(ag->vel) < kHeldUpSpeed ? agent->heldUpFor_ + dt : 0.0f;
    if (agent->heldUpFor_ < kHeldUpSeconds) return;
    agent->heldUpFor_ = 0.0f;
    // The followed body it stands against, if any.
    const NavMeshAgent* body = nullptr;
    for (const NavMeshAgent* other : agents_)
        if (other->followsObject && other->crowdIndex_ >= 0 &&
            FlatDistance(other->transform()->position(), at) < agent->radius + other->radius + 0.3f)
            body = other;
    if (!body) return;
    // A point beside it, on the side nearer the way on, that lies on the mesh.
    const Vector3 centre = body->transform()->position();
    Vector3 towards{centre.x - at.x, 0.0f, centre.z - at.z};
    towards = glm::length(towards) > 1e-4f ? glm::normalize(towards) : Vector3{1.0f, 0.0f, 0.0f};
    const Vector3 across{-towards.z, 0.0f, towards.x};
    const float clear = agent->radius + body->radius + 0.25f;
    const Vector3 next = ag->ncorners > 0 ? Vec(ag->cornerVerts) : agent->meshTarget_;
    const float lean = glm::dot(next - centre, across) >= 0.0f ? 1.0f : -1.0f;
    for (const float side : {lean, -lean}) {
        const Vector3 wanted = centre + across * (side * clear) + towards * 0.3f;
        const float extents[3] = {0.2f, 1.0f, 0.2f};
        dtPolyRef ref = 0;
        float onMesh[3];
        impl_->query->findNearestPoly(Ptr(wanted), extents, &impl_->filter, &ref, onMesh);
        if (!ref || FlatDistance(Vec(onMesh), wanted) > 0.1f) continue;
        agent->sidestepTo_ = Vec(onMesh);
        agent->sidestepLeft_ = kSidestepSeconds;
        crowd.requestMoveTarget(agent->crowdIndex_, ref, onMesh);
        return;
    }
}

void NavMesh::Step(float dt) {
    if (!isBuilt()) return;
    dtCrowd& crowd = *impl_->crowd;
    using Goal = NavMeshAgent::Goal;

    // Apply what game code changed since the last step.
    for (NavMeshAgent* agent : agents_) {
        if (agent->followsObject) {
            Follow(agent, dt);
            continue;
        }
        if (agent->crowdIndex_ < 0) continue;
        Transform* t = agent->transform();
        const Vector3 here = t->position();
        if (glm::distance(here, agent->lastWritten_) > 1e-4f) {
            // Someone else moved the object: the agent goes with it and keeps its path.
            Unseat(agent);
            Seat(agent, here);
            if (agent->crowdIndex_ < 0) continue;
            if (agent->goal_ == Goal::Moving) agent->requestQueued_ = true;
        }
        const dtCrowdAgentParams params = ParamsOf(*agent);
        if (!SameParams(params, crowd.getAgent(agent->crowdIndex_)->params))
            crowd.updateAgentParameters(agent->crowdIndex_, &params);
        if (agent->isStopped) {
            if (!agent->appliedStopped_) {
                StandStill(crowd, agent->crowdIndex_);
                agent->appliedStopped_ = true;
            }
            continue;
        }
        if (agent->appliedStopped_) {
            agent->appliedStopped_ = false;
            if (agent->goal_ == Goal::Moving) agent->requestQueued_ = true;
        }
        if (agent->requestQueued_ && agent->goal_ == Goal::Moving) {
            agent->sidestepLeft_ = 0.0f;
            crowd.requestMoveTarget(agent->crowdIndex_, static_cast<dtPolyRef>(agent->targetRef_),
                                    Ptr(agent->meshTarget_));
            agent->requestQueued_ = false;
        }
    }

    if (dt > 0.0f) {
        for (NavMeshAgent* agent : agents_) StepRound(agent, dt);
        crowd.update(dt, nullptr);
    }

    // Read back: arrival, distances, and the objects' poses.
    for (NavMeshAgent* agent : agents_) {
        if (agent->crowdIndex_ < 0 || agent->followsObject) continue;
        const dtCrowdAgent* ag = crowd.getAgent(agent->crowdIndex_);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        if (agent->goal_ == Goal::Moving && !agent->isStopped && agent->sidestepLeft_ <= 0.0f) {
            switch (ag->targetState) {
            case DT_CROWDAGENT_TARGET_VALID:
                agent->remaining_ = impl_->CorridorLength(*ag);
                if (agent->remaining_ <= std::max(agent->stoppingDistance, kArrivalSlack)) {
                    agent->goal_ = Goal::Arrived;
                    StandStill(crowd, agent->crowdIndex_);
                }
                break;
            case DT_CROWDAGENT_TARGET_NONE:
            case DT_CROWDAGENT_TARGET_FAILED:
                // The crowd lost the target (the mesh under it went away): stand.
                agent->goal_ = Goal::Refused;
                agent->remaining_ = std::numeric_limits<float>::infinity();
                StandStill(crowd, agent->crowdIndex_);
                break;
            default: break;
            }
        }
        if (agent->goal_ == Goal::Arrived) agent->remaining_ = dtVdist(ag->npos, Ptr(agent->meshTarget_));

        agent->velocity_ = Vec(ag->vel);
        Vector3 steer = agent->goal_ == Goal::Moving || agent->goal_ == Goal::Arrived ? agent->meshTarget_
                                                                                     : Vec(ag->npos);
        if (agent->goal_ == Goal::Moving && ag->ncorners > 0) steer = Vec(ag->cornerVerts);
        agent->steeringTarget_ = {steer.x, FloorHeight(steer.x, steer.z, steer.y), steer.z};

        Transform* t = agent->transform();
        const Vector3 meshPos = Vec(ag->npos);
        if (glm::distance(meshPos, agent->lastMeshPos_) > 1e-5f) {
            t->SetPosition({meshPos.x, FloorHeight(meshPos.x, meshPos.z, meshPos.y), meshPos.z});
            agent->lastWritten_ = t->position();
            agent->lastMeshPos_ = meshPos;
        }
        const Vector3 flat{agent->velocity_.x, 0.0f, agent->velocity_.z};
        if (agent->updateRotation && dt > 0.0f && glm::length(flat) > 0.1f) {
            const Quaternion current = t->rotation();
            const Quaternion wanted = math::LookRotation(glm::normalize(flat));
            const float angle = math::Angle(current, wanted);
            const float step = std::max(agent->angularSpeed, 0.0f) * dt;
            if (angle > 1e-3f) t->SetRotation(angle <= step ? wanted : glm::slerp(current, wanted, step / angle));
        }
    }
}

} // namespace engine
