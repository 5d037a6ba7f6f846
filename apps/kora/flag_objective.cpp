#include "flag_objective.h"

#include "modes/flag_info.h"
#include "platform/engine/game_object.h"
#include "platform/net/network_client.h"

namespace kora {

ObjectiveGoal FlagObjective::Pick(GameObject&, Team team) {
    ObjectiveGoal goal;
    gx_FlagInfo* own = gx_FlagInfo::FlagOf(team);
    gx_FlagInfo* enemy = gx_FlagInfo::FlagOf(team == Team::Recon ? Team::Delta : Team::Recon);
    if (own == nullptr || enemy == nullptr || own == enemy) return goal;
    const int self = net::NetworkClient::Get().LocalPlayer().ActorNumber();
    goal.active = true;
    if (enemy->CarrierActor() == self) {
        // No capture without the own flag home: fetch it back first (a touch returns it when dropped; its
        // carrier drops it when killed).
        goal.at = own->AtHome() ? own->m_HomePosition : own->transform().position();
        goal.stand = own->AtHome();
    } else if (enemy->CarrierActor() == 0) {
        goal.at = enemy->transform().position();
    } else if (!own->AtHome()) {
        goal.at = own->transform().position();  // dropped: return it; carried: chase the carrier
    } else {
        goal.active = false;
    }
    return goal;
}

}  // namespace kora
