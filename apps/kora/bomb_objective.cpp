/*
 * Chooses a bomb site and remembers it: Pick scans the sites found at construction and stores its
 * choice, and HoldAction reads that choice, so its answer belongs to the latest Pick.
 */
#include "bomb_objective.h"

#include "modes/bomb_defuse.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"

namespace kora {

BombObjective::BombObjective() {
    for (gx_BombDefuse* site : FindObjectsOfType<gx_BombDefuse>())
        sites_.emplace_back(site);
}

ObjectiveGoal BombObjective::Pick(GameObject& me, Team team) {
    ObjectiveGoal goal;
    chosen_ = nullptr;
    const Vector3 at = me.transform().position();
    float best = 0;
    for (const Ref<gx_BombDefuse>& ref : sites_) {
        gx_BombDefuse* site = ref.get();
        if (site == nullptr || site->BombDone || !site->CanUseThis) continue;
        if (site->Active) {  // armed: nothing else is usable, so this is the one
            chosen_ = site;
            break;
        }
        // Only unarmed sites get here; one of the player's own team, or of no team, is nothing to
        // plant at.
        if (site->BombTeam == team || site->BombTeam == Team::None) continue;
        const float d = (site->transform().position() - at).magnitude();
        if (chosen_ && d >= best) continue;
        chosen_ = site;
        best = d;
    }
    if (gx_BombDefuse* site = chosen_.get()) {
        goal.active = true;
        goal.at = site->transform().position();
        goal.stand = true;
    }
    return goal;
}

// False after a Pick that found no site, since each Pick clears chosen_ first.
bool BombObjective::HoldAction() const {
    const gx_BombDefuse* site = chosen_.get();
    return site != nullptr && (site->CanPlant || site->CanDesactive);
}

}  // namespace kora
