#include "engine/navigation/NavMesh.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/NavMeshAgent.hpp"
#include "engine/navigation/NavMeshObstacle.hpp"
#include "engine/navigation/NavMeshSurface.hpp"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr float kMaxAgentRadius = 1.0f;
constexpr float kMaxFollowedSpeed = 10.0f; ///< faster than this, a followed object was moved, not walked
// Local avoidance alone can leave an agent standing behind a body that does not give way (the
// player standing in a lane by the kerb): held up this long, it steps round it for a while.
constexpr float kHeldUpSpeed = 0.2f;
constexpr float kHeldUpSeconds = 1.0f;
constexpr float kSidestepSeconds = 2.5f;
constexpr float kArrivalSlack = 0.05f; ///< an agent this close to its destination counts as there
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 8192;
constexpr unsigned short kWalkFlag = 1;

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

/// Sends the mesh builder's complaints to our log.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(false) { enableLog(true); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) Log::Error("NavMesh build: " + std::string(msg, static_cast<std::size_t>(len)));
    }
};

const float* Ptr(const Vector3& v) { return &v.x; }

float FlatDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }
Vector3 Vec(const float* p) { return {p[0], p[1], p[2]}; }

/// Convex hull of points in the xz plane (monotone chain), counter-clockwise.
std::vector<Vector3> HullXZ(std::vector<Vector3> points) {
    std::sort(points.begin(), points.end(),
              [](const Vector3& a, const Vector3& b) { return a.x != b.x ? a.x < b.x : a.z < b.z; });
    auto cross = [](const Vector3& o, const Vector3& a, const Vector3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<Vector3> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vector3& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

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

float NavMeshPath::Length() const {
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

struct NavMesh::Impl {
    /// A surface's walkable face, kept to put agents exactly on the floor.
    struct Floor {
        std::array<Vector3, 4> corners;
        Vector3 normal;
    };
    std::vector<Floor> floors;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> nav;
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query;
    std::unique_ptr<dtCrowd, NavMeshDeleter> crowd;
    dtQueryFilter filter;
    int polyCount = 0;

    bool built() const { return crowd != nullptr; }
    void Reset() {
        crowd.reset();
        query.reset();
        nav.reset();
        floors.clear();
        polyCount = 0;
    }
    bool BuildMesh(const NavMeshBuildSettings& s, const std::vector<std::array<Vector3, 4>>& tops,
                   const std::vector<std::array<Vector3, 8>>& boxes);
    /// Length of the straight path along an agent's corridor to its target.
    float CorridorLength(const dtCrowdAgent& ag) const;
};

bool NavMesh::Impl::BuildMesh(const NavMeshBuildSettings& s, const std::vector<std::array<Vector3, 4>>& tops,
                              const std::vector<std::array<Vector3, 8>>& boxes) {
    BuildContext ctx;
    const float cs = std::max(s.cellSize, 0.01f);
    const float ch = std::max(s.cellHeight, 0.01f);

    // Triangles of the walkable faces, facing up, each marked walkable unless too steep.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    Vector3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    const float minUp = std::cos(glm::radians(s.maxSlopeDeg));
    for (const auto& quad : tops) {
        Vector3 normal = glm::cross(quad[1] - quad[0], quad[2] - quad[0]);
        const float len = glm::length(normal);
        if (len < 1e-8f) continue; // a degenerate face has no area to walk on
        normal /= len;
        const bool flip = normal.y < 0.0f;
        if (flip) normal = -normal;
        const int base = static_cast<int>(verts.size() / 3);
        for (const Vector3& c : quad) {
            verts.insert(verts.end(), {c.x, c.y, c.z});
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        const unsigned char area = normal.y >= minUp ? RC_WALKABLE_AREA : RC_NULL_AREA;
        if (flip) tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        else tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        areas.insert(areas.end(), {area, area});
        floors.push_back({quad, normal});
    }
    if (tris.empty()) return false;

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.maxSlopeDeg;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;
    cfg.bmin[0] = lo.x - cs;
    cfg.bmin[1] = lo.y - 1.0f;
    cfg.bmin[2] = lo.z - cs;
    cfg.bmax[0] = hi.x + cs;
    cfg.bmax[1] = hi.y + s.agentHeight + 1.0f;
    cfg.bmax[2] = hi.z + cs;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    struct Freer {
        void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
        void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
        void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
        void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
        void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    };
    std::unique_ptr<rcHeightfield, Freer> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, Freer> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
    solid.reset();

    // Obstacles cut their footprint out of any floor that is less than a head
    // height below them; erosion then keeps agents a radius away.
    for (const auto& box : boxes) {
        float bottom = box[0].y, top = box[0].y;
        for (const Vector3& c : box) {
            bottom = std::min(bottom, c.y);
            top = std::max(top, c.y);
        }
        const std::vector<Vector3> hull = HullXZ({box.begin(), box.end()});
        if (hull.size() < 3) continue;
        rcMarkConvexPolyArea(&ctx, Ptr(hull[0]), static_cast<int>(hull.size()), bottom - s.agentHeight, top,
                             RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    std::unique_ptr<rcContourSet, Freer> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return false;
    std::unique_ptr<rcPolyMesh, Freer> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) return false;
    std::unique_ptr<rcPolyMeshDetail, Freer> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return false;
    if (pmesh->npolys == 0) return false;
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        Log::Error("NavMesh build: the mesh is too large for one tile; use a larger cell size.");
        return false;
    }
    nav.reset(dtAllocNavMesh());
    if (!nav || dtStatusFailed(nav->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return false;
    }
    query.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(nav.get(), kQueryNodes))) return false;
    crowd.reset(dtAllocCrowd());
    if (!crowd || !crowd->init(std::max(s.maxAgents, 1), kMaxAgentRadius, nav.get())) return false;
    filter.setIncludeFlags(kWalkFlag);
    crowd->getEditableFilter(0)->setIncludeFlags(kWalkFlag);
    polyCount = pmesh->npolys;
    return true;
}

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

// --- NavMesh ------------------------------------------------------------------------------

NavMesh::NavMesh(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    systemId_ = engine_.AddSystem(FramePhase::Update, [this] { Step(Time::deltaTime()); });
}

NavMesh::~NavMesh() {
    engine_.RemoveSystem(systemId_);
    for (NavMeshAgent* agent : agents_) {
        agent->mesh_ = nullptr;
        agent->crowdIndex_ = -1;
    }
}

bool NavMesh::isBuilt() const { return impl_->built(); }
int NavMesh::polygonCount() const { return impl_->polyCount; }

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
    velocities.reserve(agents_.size());
    for (NavMeshAgent* agent : agents_) {
        Vector3 v{0.0f};
        if (agent->crowdIndex_ >= 0) v = Vec(impl_->crowd->getAgent(agent->crowdIndex_)->vel);
        velocities.push_back(v);
        Unseat(agent);
    }
    impl_->Reset();

    if (tops.empty() || !impl_->BuildMesh(settings, tops, boxes)) {
        impl_->Reset();
        Log::Warning(tops.empty() ? "NavMesh.Build: no active NavMeshSurface; agents stand until a surface is added."
                                  : "NavMesh.Build: the surfaces give no walkable area; agents stand still.");
        for (NavMeshAgent* agent : agents_)
            if (agent->goal_ == NavMeshAgent::Goal::Moving) agent->goal_ = NavMeshAgent::Goal::AwaitingMesh;
        return false;
    }

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* agent = agents_[i];
        Seat(agent, agent->transform()->position());
        if (agent->crowdIndex_ < 0) continue;
        if (dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent->crowdIndex_)) dtVcopy(ag->vel, Ptr(velocities[i]));
        using Goal = NavMeshAgent::Goal;
        // A refused destination is tried again: moved furniture may have opened the way.
        if (agent->goal_ == Goal::Moving || agent->goal_ == Goal::AwaitingMesh || agent->goal_ == Goal::Refused)
            RequestDestination(agent, agent->destination_, true);
    }
    return true;
}

void NavMesh::Clear() {
    for (NavMeshAgent* agent : agents_) {
        Unseat(agent);
        if (agent->goal_ == NavMeshAgent::Goal::Moving) agent->goal_ = NavMeshAgent::Goal::AwaitingMesh;
        agent->velocity_ = Vector3{0.0f};
    }
    impl_->Reset();
}

float NavMesh::MeshLift() const { return settings.cellHeight * 2.0f + 0.05f; }

float NavMesh::FloorHeight(float x, float z, float meshY) const {
    float best = meshY;
    float bestGap = MeshLift();
    for (const Impl::Floor& f : impl_->floors) {
        if (f.normal.y < 1e-4f) continue;
        bool neg = false, pos = false;
        for (std::size_t i = 0; i < 4; ++i) {
            const Vector3& a = f.corners[i];
            const Vector3& b = f.corners[(i + 1) % 4];
            const float c = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
            if (c < -1e-5f) neg = true;
            if (c > 1e-5f) pos = true;
        }
        if (neg && pos) continue;
        const Vector3& o = f.corners[0];
        const float h = o.y - (f.normal.x * (x - o.x) + f.normal.z * (z - o.z)) / f.normal.y;
        const float gap = std::abs(h - meshY);
        if (gap <= bestGap) {
            best = h;
            bestGap = gap;
        }
    }
    return best;
}

bool NavMesh::SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const {
    hit = NavMeshHit{};
    if (!isBuilt() || !(maxDistance >= 0.0f)) return false;
    const float reach = std::min(maxDistance, 1e4f);
    // The mesh floats up to a couple of voxels above the floor it stands for.
    const float ext[3] = {reach, reach + MeshLift(), reach};
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(Ptr(source), ext, &impl_->filter, &ref, nearest);
    if (!ref) return false;
    const Vector3 point{nearest[0], FloorHeight(nearest[0], nearest[2], nearest[1]), nearest[2]};
    const float distance = glm::distance(point, source);
    if (distance > maxDistance) return false;
    hit.position = point;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    if (!isBuilt()) return false;
    const dtNavMeshQuery& q = *impl_->query;
    const float* ext = Ptr(settings.destinationSearchExtents);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    q.findNearestPoly(Ptr(source), ext, &impl_->filter, &startRef, start);
    q.findNearestPoly(Ptr(target), ext, &impl_->filter, &endRef, end);
    if (!startRef || !endRef) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    q.findPath(startRef, endRef, start, end, &impl_->filter, polys.data(), &count, kMaxPathPolys);
    if (count == 0) return false;
    const bool complete = polys[static_cast<std::size_t>(count - 1)] == endRef;
    if (!complete) q.closestPointOnPoly(polys[static_cast<std::size_t>(count - 1)], end, end, nullptr);
    std::vector<float> corners(kMaxCorners * 3);
    int cornerCount = 0;
    q.findStraightPath(start, end, polys.data(), count, corners.data(), nullptr, nullptr, &cornerCount, kMaxCorners);
    for (int i = 0; i < cornerCount; ++i) {
        const float* c = &corners[static_cast<std::size_t>(i) * 3];
        path.corners.push_back({c[0], FloorHeight(c[0], c[2], c[1]), c[2]});
    }
    path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

// --- agents -------------------------------------------------------------------------------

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
