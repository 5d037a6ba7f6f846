#pragma once
// On a player: shows its map and compass marks (the `Marks` object, with gx_MiniMapItem and
// gx_CompassMark) only on the clients of its team-mates. Never on its own client (the map shows the local
// player as the arrow) nor in one-team modes. Checked twice a second, so a team change shows within 0.5 s.

#include "core/managed_behaviour.h"

namespace kora {

class gx_TeamMateMarks : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_TeamMateMarks)

    Ref<GameObject> Marks;
    float CheckInterval = 0.5f;

    void Awake() override;
    void OnUpdate() override;

    // Whether this client shows the marks now.
    bool ShouldShow();

  private:
    float nextCheck_ = 0;
};

}  // namespace kora
