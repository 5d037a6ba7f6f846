#pragma once
// Bomb sites: an armed site the player's team defends is defused, an armed one it attacks is guarded;
// otherwise the nearest usable site the team attacks is planted. The action button is held while the
// player stands where the site takes his plant or defuse.
#include <vector>

#include "objective_picker.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_BombDefuse;

class BombObjective : public ObjectivePicker {
  public:
    BombObjective();

    ObjectiveGoal Pick(GameObject& me, Team team) override;
    bool HoldAction() const override;

  private:
    std::vector<Ref<gx_BombDefuse>> sites_;
    Ref<gx_BombDefuse> chosen_;
};

}  // namespace kora
