#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Math.hpp"

#include <limits>
#include <memory>
#include <vector>

namespace engine {

class NavMeshAgent;

/// How the nav mesh is voxelised and how much room agents need. Agents keep
/// `agentRadius` away from walls and obstacles.
struct NavMeshBuildSettings {
    float agentRadius = 0.4f;   ///< metres kept clear of obstacles and floor edges
    float agentHeight = 2.0f;   ///< metres of head room needed
    float agentClimb = 0.4f;    ///< highest step, metres
    float maxSlopeDeg = 45.0f;  ///< steepest walkable floor
    float cellSize = 0.1f;      ///< horizontal voxel, metres
    float cellHeight = 0.1f;    ///< vertical voxel, metres
    /// Half extents of the box searched around a destination for the nearest mesh point.
    Vector3 destinationSearchExtents{1.5f, 2.0f, 1.5f};
    int maxAgents = 128;
};

/// Result of NavMesh::SamplePosition.
struct NavMeshHit {
    Vector3 position{0.0f};
    float distance = std::numeric_limits<float>::infinity();
    bool hit = false;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

/// Corners of a path on the mesh, start and end included.
struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    std::vector<Vector3> corners;
    /// Length along the corners, metres.
    float Length() const;
};

/// The scene's nav mesh (`engine.GetService<NavMesh>()`), built from the active
/// NavMeshSurface and carving NavMeshObstacle components, and the crowd that
/// moves every enabled NavMeshAgent once per frame (Update phase, game time).
/// Positions it reports lie on the surfaces' faces (exact floor heights).
class NavMesh : public EngineService {
public:
    explicit NavMesh(Engine& engine);
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    NavMeshBuildSettings settings;

    /// Builds the mesh from the active surfaces and obstacles of the loaded scenes.
    /// Agents keep their places and destinations (re-checked against the new mesh).
    /// Returns false (and logs) when there is no walkable surface; the mesh is then empty.
    bool Build();
    /// Same as Build; called when furniture has moved at run time.
    bool Rebuild() { return Build(); }
    /// Drops the mesh; agents stand until the next Build.
    void Clear();

    bool isBuilt() const;
    /// Polygons of the built mesh (0 when empty).
    int polygonCount() const;

    /// Nearest mesh point within `maxDistance` of `source`; false when none.
    bool SamplePosition(const Vector3& source, NavMeshHit& hit, float maxDistance) const;
    /// Path between the mesh points nearest `source` and `target`. Returns true for
    /// a complete or partial path (see path.status); false when either end is off the mesh.
    bool CalculatePath(const Vector3& source, const Vector3& target, NavMeshPath& path) const;

private:
    friend class NavMeshAgent;
    struct Impl;

    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    bool RequestDestination(NavMeshAgent* agent, const Vector3& target, bool quiet);
    void ResetPath(NavMeshAgent* agent);
    bool Warp(NavMeshAgent* agent, const Vector3& position);
    bool IsOnMesh(const NavMeshAgent* agent) const;
    bool IsPending(const NavMeshAgent* agent) const;

    void Seat(NavMeshAgent* agent, const Vector3& position);
    void Unseat(NavMeshAgent* agent);
    void Step(float dt);
    /// Puts a followsObject agent where its object stands, moving as it moved since the last step.
    void Follow(NavMeshAgent* agent, float dt);
    /// Sends an agent held up against a followed body round it for a while, then on its way.
    void StepRound(NavMeshAgent* agent, float dt);
    /// Height of the surface face under (x, z) nearest the mesh height `meshY`, else meshY.
    float FloorHeight(float x, float z, float meshY) const;
    /// How far the mesh may lie above the faces it was built from, metres.
    float MeshLift() const;

    Engine& engine_;
    int systemId_ = 0;
    std::vector<NavMeshAgent*> agents_; ///< enabled agents, in the order they were enabled
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
