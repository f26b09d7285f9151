#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"

#include <cstdint>
#include <vector>

namespace engine {
class Animator;
class NavMeshAgent;
} // namespace engine

namespace game {

/// A passer-by: walks a loop of waypoints on the nav mesh, pausing at each one and turning
/// smoothly. It shares nothing with the customers, shelves or checkout.
class ManMovement : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> waypoints; ///< the loop, in order
    float waitTimeAtWaypoint = 2.0f;                        ///< game seconds of each pause
    engine::Ref<engine::NavMeshAgent> agent;                ///< found on this object at start
    std::int32_t currentWaypointIndex = 0;                  ///< the next waypoint to head for
    bool isWaiting = false;
    engine::Ref<engine::Animator> anim; ///< has the bool "walk"

    FIELDS(waypoints, waitTimeAtWaypoint, agent, currentWaypointIndex, isWaiting, anim)

    /// Takes the agent, turns the walker itself instead of the agent, and sets off.
    void Start() override;
    /// Pauses on arrival; turns towards the way ahead, or while pausing away from the next point.
    void Update() override;

    /// Heads for waypoints[currentWaypointIndex] and moves the index on round the loop.
    void GoToNextWaypoint();

    /// Within 0.2 m of the point, or standing still within 0.6 m of it.
    static bool Arrived(const engine::NavMeshAgent& agent);

private:
    engine::Task WaitAtWaypoint();
    void TurnAlong(float dx, float dz);
};

} // namespace game
