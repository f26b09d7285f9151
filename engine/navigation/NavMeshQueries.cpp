#include "engine/navigation/NavMeshImpl.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace detail;

float NavMeshPath::Length() const {
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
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

} // namespace engine
