#pragma once
// Capture bases: the nearest base the player's team does not hold; the player stands in it until it is
// taken, then goes on to the next. With every base held, hunt.
#include <vector>

#include "objective_picker.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_CoverPointLogic;

class BaseObjective : public ObjectivePicker {
  public:
    BaseObjective();

    ObjectiveGoal Pick(GameObject& me, Team team) override;

  private:
    std::vector<Ref<gx_CoverPointLogic>> bases_;
};

}  // namespace kora
