/*
 * Looks the capture points up once, on construction, and measures them anew on each pick, with no
 * choice stored, so a base that changes hands counts from the next call.
 */
#include "base_objective.h"

#include "modes/cover_point_logic.h"
#include "platform/engine/find.h"
#include "platform/engine/game_object.h"

namespace kora {

BaseObjective::BaseObjective() {
    for (gx_CoverPointLogic* base : FindObjectsOfType<gx_CoverPointLogic>())
        bases_.emplace_back(base);
}

ObjectiveGoal BaseObjective::Pick(GameObject& me, Team team) {
    ObjectiveGoal goal;
    const Vector3 at = me.transform().position();
    float best = 0;
    for (const Ref<gx_CoverPointLogic>& ref : bases_) {
        const gx_CoverPointLogic* base = ref.get();
        if (base == nullptr || base->TeamDomine == team) continue;
        const float d = (base->transform().position() - at).magnitude();
        // The first candidate is taken whatever its distance, as best starts at 0; on a tie the
        // earlier base stays.
        if (goal.active && d >= best) continue;
        goal.active = true;
        goal.at = base->transform().position();
        goal.stand = true;
        best = d;
    }
    return goal;
}

}  // namespace kora
