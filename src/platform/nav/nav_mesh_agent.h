#pragma once
// Moves its object over the scene's navmesh: set a destination and the agent follows the path, steering
// round other agents, turning at angularSpeed and braking to stop within stoppingDistance of the goal.
// Designer fields are read every frame, so changing speed or stoppingDistance takes effect at once.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/nav/nav_path_status.h"

namespace kora {

namespace nav {
class Crowd;
class NavigationService;
}  // namespace nav

class NavMeshAgent : public Component {
  public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;  // degrees per second
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    bool updatePosition = true;  // write the agent's position to the transform
    bool updateRotation = true;  // turn the transform towards the direction of travel

    // False (and the path invalid) when the agent is not on a navmesh or the target has no walkable point
    // near it; true for a complete or partial path.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;
    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped) { stopped_ = stopped; }
    Vector3 velocity() const;
    // Along the path from the agent to its end; 0 without a path.
    float remainingDistance() const;
    NavMeshPathStatus pathStatus() const;
    bool hasPath() const;
    bool pathPending() const { return false; }  // paths are found when the destination is set
    bool isOnNavMesh() const { return crowdId_ >= 0; }
    // Moves to the walkable point nearest to `position` and drops the path; false when there is none.
    bool Warp(Vector3 position);
    void ResetPath();
    // Where the simulation has the agent (the transform follows it when updatePosition is set).
    Vector3 nextPosition() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class nav::NavigationService;
    nav::Crowd* OnCrowd() const;
    // False with the reason logged once when the agent cannot navigate.
    bool Ready(const char* operation);

    int crowdId_ = -1;
    Vector3 lastPosition_;   // where the agent last put the transform, to notice outside moves
    bool reported_ = false;  // the reason it cannot navigate was logged
    bool stopped_ = false;
    NavMeshPathStatus lastStatus_ = NavMeshPathStatus::PathInvalid;
};

}  // namespace kora
