#include "game/customers/ManMovement.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Time.hpp"
#include "engine/navigation/NavMeshAgent.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace game {

void ManMovement::Start() {
    agent = GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.get()) a->updateRotation = false;
    // Walking from the first step, not sliding in the standing pose until the first pause ends.
    if (engine::Animator* animator = anim.get()) animator->SetBool("walk", true);
    GoToNextWaypoint();
}

void ManMovement::GoToNextWaypoint() {
    if (waypoints.empty()) return;
    const auto count = static_cast<std::int32_t>(waypoints.size());
    // An index out of range (an edited field) starts the loop again rather than reading past it.
    if (currentWaypointIndex < 0 || currentWaypointIndex >= count) currentWaypointIndex = 0;
    engine::Transform* target = waypoints[static_cast<std::size_t>(currentWaypointIndex)].get();
    engine::NavMeshAgent* a = agent.get();
    if (target && a) a->SetDestination(target->position());
    currentWaypointIndex = (currentWaypointIndex + 1) % count;
}

bool ManMovement::Arrived(const engine::NavMeshAgent& a) {
    const float left = a.remainingDistance();
    if (left < 0.2f) return true;
    // The crowd can bring an agent to rest a little short of a point it overshot on a tight
    // turn; one standing still that close has arrived, or it would stand there for good.
    return left < 0.6f && glm::length(a.velocity()) < 0.05f;
}

void ManMovement::Update() {
    engine::NavMeshAgent* a = agent.get();
    if (!a) return;
    if (!isWaiting && !a->pathPending() && Arrived(*a)) StartCoroutine(WaitAtWaypoint());

    const engine::Vector3 here = transform()->position();
    if (!isWaiting) {
        const engine::Vector3 ahead = a->steeringTarget();
        TurnAlong(ahead.x - here.x, ahead.z - here.z);
    } else if (!waypoints.empty()) {
        const auto index = static_cast<std::size_t>(currentWaypointIndex) % waypoints.size();
        if (engine::Transform* next = waypoints[index].get()) {
            const engine::Vector3 point = next->position();
            TurnAlong(here.x - point.x, here.z - point.z); // away from the next point
        }
    }
}

void ManMovement::TurnAlong(float dx, float dz) {
    if (std::sqrt(dx * dx + dz * dz) <= 0.1f) return;
    const engine::Quaternion look = engine::math::LookRotation({dx, 0.0f, dz});
    const float t = std::min(1.0f, engine::Time::deltaTime() * 5.0f);
    transform()->SetRotation(glm::slerp(transform()->rotation(), look, t));
}

engine::Task ManMovement::WaitAtWaypoint() {
    isWaiting = true;
    if (engine::NavMeshAgent* a = agent.get()) a->isStopped = true;
    if (engine::Animator* animator = anim.get()) animator->SetBool("walk", false);
    co_await engine::WaitForSeconds{waitTimeAtWaypoint};
    if (engine::Animator* animator = anim.get()) animator->SetBool("walk", true);
    if (engine::NavMeshAgent* a = agent.get()) a->isStopped = false;
    isWaiting = false;
    GoToNextWaypoint();
}

} // namespace game
