/*
 * Deals an explosion's damage once at Start, shakes the local player's view and removes itself
 * after a delay. DealDamage first decides whether this client may deal anything, then goes through
 * the room's players and after them the bot colliders in reach. Both passes take their amount from
 * DamageAt, which falls off with distance. AISetUp has to run before Start for a bot's blast,
 * since Start reads the bot fields.
 */
#include "weapons/blast.h"

#include <algorithm>
#include <set>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/player_properties.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/player_damage_manager.h"
#include "weapons/bot_damage_target.h"

namespace kora {

KORA_COMPONENT(gx_Blast) {
    d.Field("m_Type", &gx_Blast::m_Type);
    d.Field("explosionDamage", &gx_Blast::explosionDamage);
    d.Field("explosionRadius", &gx_Blast::explosionRadius);
    d.Field("DisappearIn", &gx_Blast::DisappearIn);
}

void gx_Blast::AISetUp(int viewID, Team team, const std::string& botName) {
    isFromBot = true;
    AIViewID = viewID;
    AITeam = team;
    BotName = botName;
}

int gx_Blast::DamageAt(float distance) const {
    // Written as a negated test so that a NaN radius is caught as well as zero or less, before the
    // division below.
    if (!(explosionRadius > 0)) return 0;
    const int most = static_cast<int>(explosionDamage);
    // Falls off linearly: damage 100 and radius 10 give 60 at distance 4 and 0 at the edge. Beyond
    // the edge the value turns negative and is clamped to 0.
    const int amount = static_cast<int>(explosionDamage * (explosionRadius - distance) / explosionRadius);
    return std::clamp(amount, 0, std::max(most, 0));
}

void gx_Blast::Start() {
    // A copy marked isNetwork only shows the effect; it still shakes the view and removes itself.
    if (!isNetwork) DealDamage();
    Shake();
    Destroy(&gameObject(), DisappearIn * 0.5f);
}

void gx_Blast::DealDamage() {
    if (m_Type == ExplosionType::Shake) return;
    gx_GameData* data = gx_GameData::Instance();
    // Without game data the blast still deals damage; only a setting that is present and off stops
    // it.
    if (data != nullptr && !data->ArriveKitsCauseDamage) return;
    net::NetworkClient& client = net::NetworkClient::Get();
    // A bot's grenade goes off on every client; the master alone deals its damage, once.
    if (isFromBot && client.InRoom() && !client.IsMasterClient()) return;
    const Vector3 center = transform().position();
    const net::Player local = client.LocalPlayer();
    const Team localTeam = PlayerProperties::GetPlayerTeam(local);
    const bool teams = GetGameMode() != GameMode::FFA;
    const bool self = data != nullptr && data->SelfGrenadeDamage;
    for (const net::Player& p : client.PlayerList()) {
        GameObject* object = FindNetworkPlayer(p);
        if (object == nullptr) continue;  // dead, or not spawned yet
        const float d = Vector3::Distance(object->transform().position(), center);
        if (d > explosionRadius) continue;
        const bool isLocal = p == local;
        const Team team = PlayerProperties::GetPlayerTeam(p);
        bool selected;
        if (isFromBot) {
            // The thrower's own team does not matter here, since the client running this is the
            // master and not the bot. In FFA everyone in reach is hit.
            selected = !teams || team != AITeam;  // a bot's blast hurts the bot's enemies
        } else if (isLocal) {
            // A player's own blast hurts that player only when SelfGrenadeDamage is on, whatever
            // the mode.
            selected = self;
        } else {
            selected = !teams || team != localTeam;
        }
        if (!selected) continue;
        auto* victim = object->GetComponent<gx_PlayerDamageManager>();
        if (victim == nullptr) {
            Debug::LogError("This Player " + p.NickName() + " is not found");
            continue;
        }
        const int amount = DamageAt(d);
        if (amount <= 0) continue;  // nothing to tell the others
        DamageData e;
        e.Damage = static_cast<float>(amount);
        // Holds the blast's centre as a position, not a unit vector.
        e.Direction = center;
        e.From = isFromBot ? BotName : LocalName();
        e.Cause = isFromBot ? DamageCause::Bot : DamageCause::Explosion;
        e.isHeadShot = false;
        e.GunID = WeaponID;
        e.Actor = local;
        victim->GetDamage(e);
    }
    // Bots in reach, each once; the kill line names the blast's weapon.
    const Team attacker = isFromBot ? AITeam : localTeam;
    const std::string weapon = data != nullptr ? data->GetWeapon(WeaponID).Name : std::string("Explode");
    std::set<std::string> seen;
    for (Collider* c : Physics::OverlapSphere(center, explosionRadius)) {
        if (c == nullptr || !c->CompareTag("AI")) continue;
        const std::string& name = c->transform().root().gameObject().name();
        // One bot may have several colliders in the sphere. The root object's name identifies it,
        // so bots sharing a name would count as one, and the first collider met sets the distance.
        if (!seen.insert(name).second) continue;
        const int amount = DamageAt(Vector3::Distance(c->transform().position(), center));
        if (auto* target = c->GetComponent<BotDamageTarget>())
            target->DoDamage(amount, weapon, center, isFromBot ? AIViewID : gx_GameManager::Shared().m_view,
                             isFromBot, attacker, false);
    }
}

// Looks only at the local player's distance, so being spared the damage does not prevent the
// shake.
void gx_Blast::Shake() {
    gx_GameManager* gm = gx_GameManager::Instance();
    GameObject* player = gm != nullptr ? gm->OurPlayer.get() : nullptr;
    if (player == nullptr) return;
    if (Vector3::Distance(player->transform().position(), transform().position()) <= explosionRadius)
        gx_EventHandler::PlayerLocalShakeEvent(0.3f, 1, 0.25f, false);
}

}  // namespace kora
