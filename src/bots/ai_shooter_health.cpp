/*
 * Turns hits on a bot into lost health and, once health falls below 1, into a death that each
 * client books for its own part. DoDamage filters a hit and sends it to the clients; RpcDoDamage
 * checks the sender, subtracts the damage, and then either lets the bot react or calls Die. Die
 * shuts down the agent and its navigation, after which a player's kill is credited on that
 * player's client and a bot's kill on the master. Repeating damage such as burning runs through
 * the same path from a timer. dead_ and the agent's own death flag close that path after the first
 * fatal hit.
 */
#include "bots/ai_shooter_health.h"

#include <cmath>

#include "bots/ai_animation.h"
#include "bots/ai_mananger.h"
#include "bots/ai_shooter_agent.h"
#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/local_kill_info.h"
#include "core/object_pooling.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "hud/kill_notifier_manager.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "player/crosshair.h"
#include "player/decal_icon.h"

namespace kora {

KORA_COMPONENT(gx_AIShooterHealth) {
    d.Field("Health", &gx_AIShooterHealth::Health);
    d.Field("DeathIcon", &gx_AIShooterHealth::DeathIcon);
}
// DoDamage addresses this method by its name as a string, so a rename has to change both places.
KORA_RPC(gx_AIShooterHealth, RpcDoDamage);
KORA_RPC(gx_AIShooterHealth, RpcSync);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Compared with a hit's attacker view to tell whether this client's own player fired it.
int LocalView() {
    return gx_GameManager::Shared().m_view;
}

// Who a view belongs to, for the log: a bot's name or a player's nick name.
std::string KillerName(int view) {
    // Outside a room no view is looked up and the log reads "Unknown", as it does for a view that
    // no longer exists.
    net::NetView* v = Client().InRoom() ? Client().FindView(view) : nullptr;
    if (v == nullptr) return "Unknown";
    if (const auto* bot = v->gameObject().GetComponent<gx_AIShooterAgent>()) return bot->AIName();
    return v->Owner().NickName();
}

}  // namespace

void gx_AIShooterHealth::Awake() {
    Agent = GetComponent<gx_AIShooterAgent>();
    AIAnim = GetComponentInChildren<gx_AIAnimation>(true);
    AIManager = gx_AIMananger::Instance();
}

// --- damage requests ------------------------------------------------------------------------------------

void gx_AIShooterHealth::DoDamage(int damage, const std::string& weapon, Vector3 direction, int viewID,
                                  bool fromBot, Team team, bool headShot) {
    // Hits on a bot already dead here are dropped before they cost a message. RpcDoDamage repeats
    // the test, because a hit may already be on its way when the fatal one lands.
    gx_AIShooterAgent* agent = Agent.get();
    if (dead_ || (agent != nullptr && agent->death())) return;
    // Friendly fire is filtered here, on the sending side and in TDM only; the team is not part of
    // the message, so receivers cannot repeat this test.
    if (GetGameMode() == GameMode::TDM && agent != nullptr && team == agent->AITeam) return;
    net::NetView* view = networkView();
    if (view == nullptr) return;
    // Without a room the hit is applied directly. The empty MessageInfo passes because MayDamage
    // accepts every hit outside a room.
    if (!Client().InRoom()) {
        RpcDoDamage(damage, weapon, direction, viewID, fromBot, headShot, net::MessageInfo{});
        return;
    }
    // The sender does not apply the hit at once but waits for its own copy to come back through
    // the server, which keeps its order of hits equal to that of the others.
    view->RPC("RpcDoDamage", net::RpcTarget::AllViaServer, damage, weapon, direction, viewID, fromBot,
              headShot);
}

void gx_AIShooterHealth::DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) {
    m_RepetingDamage = damage;
    RepetingDamageInfo = info;
    // A second call replaces the running timer instead of adding another, so two overlapping areas
    // do not burn twice per interval. The latest damage and info win.
    CancelInvoke("MakeDamageRepeting");
    // The first tick comes without delay, then one every `each` seconds. An interval of 0 or less
    // is raised to 1. The callback reads the members, not the arguments.
    InvokeRepeating("MakeDamageRepeting", 0.0f, static_cast<float>(std::max(each, 1)), [this] {
        DamageData e;
        if (RepetingDamageInfo) {
            e = *RepetingDamageInfo;
        } else {
            e.Cause = DamageCause::Map;
            e.Direction = Vector3();
        }
        e.Damage = static_cast<float>(m_RepetingDamage);
        // A thrown area burns as its thrower (this client); an area of the map as nobody (the master sends
        // it).
        const bool thrown = RepetingDamageInfo.has_value();
        gx_GameManager* gm = gx_GameManager::Instance();
        // With the local player's team, DoDamage spares team-mates from a thrown fire in TDM.
        // Team::All stands for the map and does not match a bot on one of the two sides, so a map
        // area burns both.
        const Team team = thrown && gm != nullptr ? gm->LocalPlayerTeam : Team::All;
        // The view -1 sends a map burn into the master-only branch of MayDamage; a thrown one
        // carries the local view and must come from that view's owner.
        DoDamage(m_RepetingDamage, "Burn", e.Direction, thrown ? LocalView() : -1, false, team, false);
    });
}

void gx_AIShooterHealth::CancelRepetingDamage() {
    CancelInvoke("MakeDamageRepeting");
}

// --- applying damage ------------------------------------------------------------------------------------

bool gx_AIShooterHealth::MayDamage(const net::MessageInfo& info, int attackerView, bool fromBot) const {
    if (!Client().InRoom()) return true;
    // The master speaks for bots and for the map (no attacker view); a player only for hits of its own
    // object.
    if (fromBot || attackerView <= 0) {
        if (RpcSender::SentByMaster(info)) return true;
        return RpcSender::Refuse(info, "RpcDoDamage",
                                 "a bot's or the map's hit from a client that is not the master");
    }
    const net::NetView* attacker = Client().FindView(attackerView);
    if (attacker == nullptr || !RpcSender::SentByOwner(info, *attacker))
        return RpcSender::Refuse(info, "RpcDoDamage", "the attacker view is not the sender's");
    return true;
}

void gx_AIShooterHealth::RpcDoDamage(int damage, std::string weapon, Vector3 direction, int attackerView,
                                     bool fromBot, bool headShot, const net::MessageInfo& info) {
    if (!MayDamage(info, attackerView, fromBot)) return;
    // A NaN or infinite direction would reach the agent's hit reaction and the ragdoll, and
    // negative damage would heal the bot.
    if (damage < 0 || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
        !std::isfinite(direction.z)) {
        RpcSender::Refuse(info, "RpcDoDamage", "damage is not a finite, non-negative amount");
        return;
    }
    gx_AIShooterAgent* agent = Agent.get();
    // Several hits can be under way when one kills. With Health 30 and two hits of 40, the first
    // leaves -10 and calls Die; the second stops here, so the kill is not credited twice.
    if (dead_ || agent == nullptr || agent->death()) return;
    Health -= damage;
    // A new attacker clears the personal mark; the retargeting below sets it again if the bot
    // turns on that attacker.
    if (attackerView != LastActorEnemy) agent->SetPersonal(false);
    LastActorEnemy = attackerView;
    // Runs on the deciding copy alone, since the reaction steers the bot. It comes before the
    // death test, so a fatal hit triggers it too.
    if (agent->decides()) agent->OnGetHit(direction);
    if (attackerView == LocalView() && !fromBot)
        if (gx_UCrosshair* crosshair = gx_UCrosshair::Instance()) crosshair->OnHit();
    if (Health >= 1) {
        gx_GameManager* gm = gx_GameManager::Instance();
        Transform* attacker = gm != nullptr ? gm->FindActor(attackerView) : nullptr;
        // A hit by the bot itself, or by a view with no actor such as the map's, leaves the target
        // alone.
        if (attacker != nullptr && attacker != &transform()) {
            Transform* target = agent->Target.get();
            if (target == nullptr) {
                agent->Target = Ref<Transform>(attacker);
                agent->SetPersonal(true);
            } else if (target != attacker) {
                const Vector3 me = transform().position();
                // The bot changes target only if the attacker is more than 7 units nearer than the
                // current one. With the target at 20, an attacker at 12 (difference 8) takes over
                // and one at 14 (difference 6) does not. This keeps crossfire from flipping the
                // target with every hit.
                if (Vector3::Distance(me, target->position()) - Vector3::Distance(me, attacker->position()) >
                    7) {
                    agent->Target = Ref<Transform>(attacker);
                    agent->SetPersonal(true);
                }
            }
        }
        if (gx_AIAnimation* body = AIAnim.get()) body->OnGetHit();
        return;
    }
    Die(weapon, direction, attackerView, fromBot, headShot);
}

void gx_AIShooterHealth::Die(const std::string& weapon, Vector3 direction, int attackerView, bool fromBot,
                             bool headShot) {
    // Set first, so that anything below that leads back to DoDamage or RpcDoDamage finds the bot
    // dead.
    dead_ = true;
    gx_AIShooterAgent* agent = Agent.get();
    const std::string botName = agent->AIName();
    const Team botTeam = agent->AITeam;
    agent->SetDeath(true);
    agent->SetEnabled(false);
    if (NavMeshAgent* nav = agent->Agent()) {
        // The stop is requested only while the navigation agent is active and on the mesh, hence
        // before it is disabled.
        if (nav->enabled() && nav->isOnNavMesh()) nav->SetIsStopped(true);
        nav->SetEnabled(false);
    }
    if (GameObject* tag = agent->DrawName.get()) tag->SetActive(false);
    // The manager may not have existed yet when Awake looked it up, so it is sought again here.
    gx_AIMananger* manager = AIManager ? AIManager.get() : gx_AIMananger::Instance();
    gx_GameData* data = gx_GameData::Instance();
    // Outside a room this client does the master's share of the work as well.
    const bool master = !Client().InRoom() || Client().IsMasterClient();

    if (attackerView == LocalView() && !fromBot) {
        // The killer's own client credits its kill.
        const std::string team = myTeam().value_or("None");
        gx_EventHandler::KillEvent(LocalName(), botName, KillLineWeapon(headShot, weapon), team, 5,
                                   headShot ? 1 : 0);
        const net::Player me = Client().LocalPlayer();
        PlayerProperties::PostKill(me, 1);
        int score = data != nullptr ? data->ScoreReward.ScorePerKill : 0;
        // A headshot adds to the kill reward: with 100 per kill and 50 per headshot, 150 is
        // posted.
        if (headShot) {
            if (gx_GameManager* gm = gx_GameManager::Instance()) gm->Headshots++;
            if (data != nullptr) score += data->ScoreReward.ScorePerHeadShot;
        }
        if (gx_KillNotifierManager* notifier = gx_KillNotifierManager::Instance()) {
            notifier->NewKill(headShot);
        } else {
            Debug::LogWarning("Kill streak notifier is enabled but not integrate in this scene.");
        }
        LocalKillInfo kill;
        kill.Killed = botName;
        kill.Weapon = weapon;
        kill.HeadShot = headShot;
        kill.Score = score;
        gx_EventHandler::OnKillEvent(kill);
        PlayerProperties::PostScore(me, score);
    } else if (fromBot && master) {
        // The killer is found by its view: a killer that died meanwhile is named "... (die)" now.
        net::NetView* killerView = Client().InRoom() ? Client().FindView(attackerView) : nullptr;
        auto* killer =
            killerView != nullptr ? killerView->gameObject().GetComponent<gx_AIShooterAgent>() : nullptr;
        std::string killerName = "Unknown";
        Team killerTeam = botTeam;
        if (killer != nullptr) {
            killerName = killer->AIName();
            killerTeam = killer->AITeam;
        } else if (manager != nullptr) {
            // If the killer's body is already gone, its name and team still come from the
            // manager's record of that view.
            if (auto record = manager->FindRecordByView(attackerView)) {
                killerName = record->Name;
                killerTeam = record->Team;
            }
        }
        if (manager != nullptr) manager->SetBotKillByView(attackerView);
        gx_EventHandler::KillEvent(killerName, botName, KillLineWeapon(headShot, weapon),
                                   PlayerProperties::GetTeamName(killerTeam), 5, headShot ? 1 : 0);
        if (killer != nullptr) {
            killer->KillTheTarget(&transform());
        } else {
            Debug::Log("Bot can't be found");
        }
    }

    gameObject().SetName(botName + " (die)");
    // Each client shows the death icon of its own team's bots.
    gx_GameManager* gm = gx_GameManager::Instance();
    if (GetGameMode() != GameMode::FFA && gm != nullptr && gm->LocalPlayerTeam == botTeam)
        if (gx_ObjectPooling* pool = gx_ObjectPooling::Instance())
            if (GameObject* icon =
                    pool->Instantiate("deathicon", transform().position(), transform().rotation()))
                if (auto* decal = icon->GetComponent<gx_DecalIcon>()) decal->SetTempIcon(DeathIcon, 5, 20);
    // From here on the match state changes, which must happen once per death and not once per
    // client.
    if (!master) return;
    Debug::Log(Format("Bot {0} died: {1} [{2}]", botName, KillerName(attackerView), weapon));
    if (manager != nullptr) manager->SetBotDeath(botName);
    // The point goes to the side opposite the victim, whatever killed it: a dead Recon bot scores
    // for Delta, any other for Recon.
    if (GetGameMode() == GameMode::TDM)
        PlayerProperties::SetTeamScore(botTeam == Team::Recon ? Team::Delta : Team::Recon);
    if (manager != nullptr) manager->OnBotDeath(*agent, nullptr);
    if (net::NetView* view = networkView(); view != nullptr && Client().InRoom()) {
        // Buffered, so that a client joining later also receives the removal of this body. Without
        // a room or a view, the ragdoll is started directly instead.
        view->RPC("DestroyRpc", net::RpcTarget::AllBuffered, direction);
    } else if (gx_AIAnimation* body = AIAnim.get()) {
        body->Ragdolled(direction);
    }
}

// Overwrites the local health with the master's figure. It does not call Die, whatever the value;
// death comes through RpcDoDamage.
void gx_AIShooterHealth::RpcSync(int health, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "RpcSync")) return;
    Health = health;
}

}  // namespace kora
