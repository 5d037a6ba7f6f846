#pragma once
// Flags: take the enemy flag (at home or dropped) and carry it to the own flag's home; while a teammate
// carries it, go for the own flag when it is away, else hunt. No capture counts without the own flag home,
// so a carrier first goes for it too: a dropped one is returned by a touch, a carried one by killing the
// enemy who has it.
#include "objective_picker.h"

namespace kora {

class FlagObjective : public ObjectivePicker {
  public:
    ObjectiveGoal Pick(GameObject& me, Team team) override;
};

}  // namespace kora
