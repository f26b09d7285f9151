#pragma once

// Inside of the nav mesh: the Detour mesh, its query and the crowd. Private to
// engine/navigation; nothing outside includes it. Its parts:
//   NavMesh.cpp         lifetime, and the build from the scene's surfaces and obstacles
//   NavMeshBuild.cpp    faces and obstacle boxes to a Detour mesh
//   NavMeshQueries.cpp  nearest points, paths and floor heights
//   NavMeshCrowd.cpp    the agents: seats in the crowd, destinations and the step

#include "engine/navigation/NavMesh.hpp"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <array>
#include <memory>
#include <vector>

namespace engine::detail {

constexpr float kMaxAgentRadius = 1.0f;
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 8192;
constexpr unsigned short kWalkFlag = 1;

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

inline const float* Ptr(const Vector3& v) { return &v.x; }
inline Vector3 Vec(const float* p) { return {p[0], p[1], p[2]}; }

} // namespace engine::detail

namespace engine {

struct NavMesh::Impl {
    /// A surface's walkable face, kept to put agents exactly on the floor.
    struct Floor {
        std::array<Vector3, 4> corners;
        Vector3 normal;
    };
    std::vector<Floor> floors;
    std::unique_ptr<dtNavMesh, detail::NavMeshDeleter> nav;
    std::unique_ptr<dtNavMeshQuery, detail::NavMeshDeleter> query;
    std::unique_ptr<dtCrowd, detail::NavMeshDeleter> crowd;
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

} // namespace engine
