#pragma once

#include "engine/core/GameObject.hpp"

#include <limits>

namespace engine {

class NavMesh;

/// Moves its object over the nav mesh towards a destination, avoiding other agents.
/// Disabling it (or its object) takes it out of the crowd and drops its path;
/// enabling it puts it back where its object stands. Moving the object's
/// transform while enabled places the agent there (the path is kept).
///
/// A destination that cannot be reached (no mesh near it, or on a part of the
/// mesh the agent cannot walk to) is refused: SetDestination returns false, the
/// agent stands where it is and remainingDistance reads infinity until the next
/// destination, ResetPath or Warp.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;            ///< top speed, m/s
    float acceleration = 8.0f;     ///< m/s^2
    float angularSpeed = 120.0f;   ///< turn rate when updateRotation, deg/s
    float radius = 0.4f;           ///< metres, for avoiding other agents (at most 1)
    float height = 2.0f;           ///< metres
    float stoppingDistance = 0.0f; ///< the agent stops this far short of its destination, metres
    bool updateRotation = true;    ///< turn the object to face where it walks
    /// Holds the agent where it stands; clearing it resumes the current path.
    /// Also cleared each time the agent is enabled.
    bool isStopped = false;
    /// A body that moves by itself (the player walking): the agent only stands where its object
    /// is, at the speed it goes, so the other agents steer round it and never walk through it.
    /// The crowd never moves such an agent nor its object; destinations are not for it.
    bool followsObject = false;
    FIELDS(speed, acceleration, angularSpeed, radius, height, stoppingDistance, updateRotation, isStopped, followsObject)

    ~NavMeshAgent() override;

    /// Heads for the mesh point nearest `target`. True when a path exists (or the
    /// mesh is not built yet: the request waits for it, pathPending reads true).
    bool SetDestination(const Vector3& target);
    /// Drops the path; the agent stands and remainingDistance reads 0.
    void ResetPath();
    /// Moves agent and object at once to the mesh point nearest `position` and drops the path.
    bool Warp(const Vector3& position);

    /// The destination last requested (as given).
    Vector3 destination() const { return destination_; }
    /// Metres left along the path; 0 without a destination, infinity while the
    /// path is pending or when the destination was refused.
    float remainingDistance() const;
    /// True from SetDestination until the full path has been planned.
    bool pathPending() const;
    /// True while the agent has a path to its destination (also once there, until ResetPath).
    bool hasPath() const;
    /// The next corner of the path the agent is walking to (its destination near the end).
    Vector3 steeringTarget() const { return steeringTarget_; }
    /// Current velocity, m/s.
    Vector3 velocity() const { return velocity_; }
    /// True while the agent stands on the built mesh.
    bool isOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMesh;
    enum class Goal { None, Moving, Arrived, Refused, AwaitingMesh };

    NavMesh* mesh_ = nullptr; ///< the service it is registered with while enabled
    int crowdIndex_ = -1;
    Goal goal_ = Goal::None;
    bool requestQueued_ = false;   ///< a move request waits for the next crowd step
    bool appliedStopped_ = false;  ///< isStopped as last applied to the crowd
    Vector3 destination_{0.0f};
    Vector3 meshTarget_{0.0f};     ///< destination snapped onto the mesh
    unsigned long long targetRef_ = 0;
    float remaining_ = 0.0f;
    Vector3 steeringTarget_{0.0f};
    Vector3 velocity_{0.0f};
    Vector3 lastWritten_{0.0f};    ///< object position last set by the agent (or seen when seated)
    Vector3 lastMeshPos_{0.0f};    ///< crowd position that lastWritten_ came from
    Vector3 followedFrom_{0.0f};   ///< followsObject: where its object stood at the last step
    float heldUpFor_ = 0.0f;       ///< seconds it has barely moved on its way
    float sidestepLeft_ = 0.0f;    ///< seconds left of a step round a followed body (0: none)
    Vector3 sidestepTo_{0.0f};     ///< the point beside the body it steps to
};

} // namespace engine
