#pragma once
// What a scripted player does for its map's objectives: where to go and whether to hold the action button
// there. One picker per kind of objective (flags, bomb sites, capture bases); a map without objectives the
// mode plays has none, and the player only hunts.
//
// A picker takes its objectives from the scene once, when made, and keeps them as handles, so planning
// allocates nothing.
#include <memory>
#include <string>

#include "core/match_types.h"
#include "platform/engine/math.h"

namespace kora {

class GameObject;

struct ObjectiveGoal {
    bool active = false;  // false: nothing to do for the objectives now, hunt enemies
    Vector3 at;           // where to go
    bool stand = false;   // stay at `at` once there (a base, a site) instead of circling enemies
};

class ObjectivePicker {
  public:
    static constexpr float kStandWithin = 0.8f;  // metres (flat) from the goal at which the legs stop

    virtual ~ObjectivePicker() = default;

    // The picker for the objectives of the loaded map that `mode` plays; none when there are none.
    static std::unique_ptr<ObjectivePicker> ForScene(const std::string& mode);

    // The goal for the local player's body `me` of `team`, at each plan.
    virtual ObjectiveGoal Pick(GameObject& me, Team team) = 0;
    // Whether the action button should be held this frame (after the last Pick).
    virtual bool HoldAction() const { return false; }
};

}  // namespace kora
