#include "engine/navigation/NavMeshImpl.hpp"

#include "engine/core/Log.hpp"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace engine {

using namespace detail;

namespace {

/// Sends the mesh builder's complaints to our log.
class BuildContext final : public rcContext {
public:
    BuildContext() : rcContext(false) { enableLog(true); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) Log::Error("NavMesh build: " + std::string(msg, static_cast<std::size_t>(len)));
    }
};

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

} // namespace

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

} // namespace engine
