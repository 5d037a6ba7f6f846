/*
 * Keeps a player's health on every client and turns hits into death, kill credit and screen
 * feedback. Damage is requested through GetDamage or GetFallDamage, sent out by SendDamage, and
 * taken off only when SyncDamage arrives, so the copies run the same steps. A lethal hit leads to
 * Die, where the owner's copy posts the death and schedules its own removal, while the copy on the
 * killer's client calls AddKill. Healing runs the other way: the owner changes its health first
 * and sends the result to the others.
 */
#include "player/player_damage_manager.h"

#include <algorithm>
#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/object_pooling.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "hud/kill_cam.h"
#include "hud/kill_feed.h"
#include "hud/kill_notifier_manager.h"
#include "match/bot_roster.h"
#include "match/game_manager.h"
#include "match/player_ui_bank.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/character_controller.h"
#include "platform/ui/ui_method_registry.h"
#include "player/body_part_manager.h"
#include "player/crosshair.h"
#include "player/damage_indicator.h"
#include "player/decal_icon.h"
#include "player/player_animations.h"
#include "player/player_weapons.h"

namespace kora {

KORA_COMPONENT(gx_PlayerDamageManager) {
    d.Field("DamageEnabled", &gx_PlayerDamageManager::DamageEnabled);
    d.Field("health", &gx_PlayerDamageManager::health);
    d.Field("maxHealth", &gx_PlayerDamageManager::maxHealth);
    d.Field("StartRegenerateIn", &gx_PlayerDamageManager::StartRegenerateIn);
    d.Field("RegenerationSpeed", &gx_PlayerDamageManager::RegenerationSpeed);
    d.Field("SpawnProtectedTime", &gx_PlayerDamageManager::SpawnProtectedTime);
    d.Field("DeathIconShowTime", &gx_PlayerDamageManager::DeathIconShowTime);
    d.Field("DeathIcon", &gx_PlayerDamageManager::DeathIcon);
    d.Field("HealthColorLow", &gx_PlayerDamageManager::HealthColorLow);
    d.Field("HealthColorHigh", &gx_PlayerDamageManager::HealthColorHigh);
    d.Field("ShakeTime", &gx_PlayerDamageManager::ShakeTime);
    d.Field("ShakeAmount", &gx_PlayerDamageManager::ShakeAmount);
    d.Field("HitsSound", &gx_PlayerDamageManager::HitsSound);
    d.Field("InjuredSounds", &gx_PlayerDamageManager::InjuredSounds);
    d.Field("KillCamTemplate", &gx_PlayerDamageManager::KillCamTemplate);
    d.Field("BodyManager", &gx_PlayerDamageManager::BodyManager);
}
// The strings given to view->RPC name these methods, so a renamed method needs its call strings
// changed too.
KORA_RPC(gx_PlayerDamageManager, SyncDamage);
KORA_RPC(gx_PlayerDamageManager, PickUpHealth);
KORA_RPC(gx_PlayerDamageManager, RpcSyncHealth);
// The in-room menu reaches the suicide by name: the match library sits below this one.
KORA_UI_METHOD(gx_PlayerDamageManager, Suicide);

namespace {

constexpr float kPi = 3.14159265f;

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

bool Waiting() {
    gx_GameManager* gm = gx_GameManager::Instance();
    // Without a game manager the match does not count as waiting, so damage is let through.
    return gm != nullptr && gm->GameMatchState == MatchState::Waiting;
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------------------------

void gx_PlayerDamageManager::Awake() {
    gx_ManagedBehaviour::Awake();
    // Full protection holds from creation, so a hit that lands before Start is ignored;
    // StartProtection later replaces this with the time really left.
    protecTime = SpawnProtectedTime;
    TimeToRegenerate = StartRegenerateIn;
    if (gx_GameData* data = gx_GameData::Instance()) HealthRegeneration = data->HealthRegeneration;
    controller_ = GetComponent<CharacterController>();
    indicator_ = GetComponent<gx_DamageIndicator>();
    if (gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance()) damageAlpha_ = bank->DamageAlpha;
}

void gx_PlayerDamageManager::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // The events below are shared by the whole client, not tied to one player. Were remote copies
    // subscribed as well, one pickup or one area hit would reach every body in the room.
    if (!isMine()) return;
    if (net::NetView* view = networkView()) gx_GameManager::Shared().m_view = view->ViewID();
    // The handlers capture this and are filed under it as owner. OnDisable must remove them, or a
    // later event would call into a destroyed component.
    gx_EventHandler::OnPickUp().Add(this, [this](int amount) { OnPickUp(amount); });
    gx_EventHandler::OnRoundEnd().Add(this, [this] { DamageEnabled = false; });
    gx_EventHandler::OnDamage().Add(this, [this](DamageData e) { GetDamage(e); });
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this,
                                                 [this](net::Player p) { OnNetworkPlayerConnected(p); });
    isSuscribed = true;
}

void gx_PlayerDamageManager::Start() {
    if (!isConnected()) return;
    health = maxHealth;
    if (isMine()) {
        gx_GameManager::Shared().isAlive = true;
        gameObject().SetName(LocalName());
        if (gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance()) {
            healthText_ = bank->HealthText;
            healthBar_ = bank->HealthBar;
        }
        UpdateUI();
    }
    // Runs on remote copies too, because each copy tests protecTime itself when SyncDamage
    // arrives.
    StartProtection();
}

void gx_PlayerDamageManager::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    // Only the owner's copy ever subscribed, so the others have nothing to remove.
    if (!isSuscribed) return;
    gx_EventHandler::RemoveOwner(this);
    gx_NetworkCallbacks::RemoveOwner(this);
    isSuscribed = false;
}

void gx_PlayerDamageManager::StartProtection() {
    // Protection ends for every copy at the same moment: the object's creation time on the shared clock plus
    // the protected time, so a copy made for a late joiner keeps only what is left of it.
    float remaining = static_cast<float>(SpawnProtectedTime);
    net::NetView* view = networkView();
    if (view != nullptr && Client().InRoom() && view->InstantiationServerTime() > 0)
        remaining =
            static_cast<float>(view->InstantiationServerTime() + SpawnProtectedTime - Client().Time());
    remaining = std::clamp(remaining, 0.0f, static_cast<float>(SpawnProtectedTime));
    // Whole seconds are rounded up, with a thousandth taken off first so that clock noise adds no
    // extra count: 3.0005 s left gives 3, not 4.
    protecTime = static_cast<int>(std::ceil(remaining - 1e-3f));
    if (protecTime < 1) {
        protecTime = 0;
        return;
    }
    // The first tick takes the fractional part, so that the last one falls when protection ends.
    // With 2.4 s left, protecTime is 3 and the ticks come at 0.4, 1.4 and 2.4 s.
    const float first = remaining - static_cast<float>(protecTime - 1);
    InvokeRepeating("OnProtectCount", first, 1.0f, [this] {
        protecTime -= 1;
        if (isMine())
            if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->OnSpawnCount(protecTime);
        if (protecTime <= 0) CancelInvoke("OnProtectCount");
    });
}

// --- frame ----------------------------------------------------------------------------------------------

void gx_PlayerDamageManager::OnUpdate() {
    // Regeneration and the damage overlay belong to the owner; other copies learn the health from
    // PickUpHealth.
    if (!isMine()) return;
    const float dt = Time::deltaTime();
    // Health must be above zero, so regeneration cannot bring back a player whose death is under
    // way.
    if (HealthRegeneration && !dead && health > 0 && health < maxHealth) {
        if (TimeToRegenerate > 0) {
            // The wait runs down 1.15 times faster than real time: a StartRegenerateIn of 4 lasts
            // about 3.5 s. Each hit in SyncDamage that finds DamageEnabled set starts it again.
            TimeToRegenerate -= dt * 1.15f;
        } else {
            health = std::min(health + dt * RegenerationSpeed, maxHealth);
            // Throttled, but the value that reaches the maximum always goes out, so others end there too.
            const bool full = health >= maxHealth;
            // The stored time already lies one second ahead and must be passed by one more, so
            // ordinary sends are just over two seconds apart: a send at 10 stores 11, and the next
            // goes out after 12.
            if (full || Time::time() - nextHealthSend > 1.0f) {
                nextHealthSend = Time::time() + 1.0f;
                if (net::NetView* view = networkView())
                    view->RPC("PickUpHealth", net::RpcTarget::Others, health);
            }
            UpdateUI();
        }
    }
    if (CanvasGroup* overlay = damageAlpha_.get()) {
        if (damageAlphaValue > 0) {
            // The overlay eases towards the remaining value, which drains by one a second, and is
            // cut to zero once that is used up.
            overlay->alpha = Mathf::Lerp(overlay->alpha, damageAlphaValue, dt * 6.0f);
            damageAlphaValue -= dt;
        } else {
            overlay->alpha = 0;
        }
    }
}

// --- damage requests ------------------------------------------------------------------------------------

bool gx_PlayerDamageManager::Blocked() const {
    return !DamageEnabled || protecTime > 0 || Waiting();
}

void gx_PlayerDamageManager::GetDamage(const DamageData& e) {
    if (Blocked()) {
        // A refused hit still makes a remote body flinch on this client, though no health changes
        // and nothing is sent. The search includes inactive children.
        if (!isMine())
            if (auto* animation = GetComponentInChildren<gx_PlayerAnimations>(true)) animation->OnGetHit();
        return;
    }
    SendDamage(e.Damage, e.From, e.Cause, e.Direction, e.isHeadShot, e.GunID);
}

void gx_PlayerDamageManager::GetFallDamage(float damage) {
    // DamageEnabled is not consulted here, unlike in Blocked, so a fall still hurts after the
    // round end has cleared it. Only the owner reports its own falls, which keeps one fall from
    // being sent by several clients.
    if (!isMine() || protecTime > 0 || Waiting()) return;
    // Gives a point five units below and one unit behind the player, in the player's own axes, as
    // the place the hit came from.
    const Vector3 direction = transform().position() - transform().TransformDirection(Vector3(0, 5, 1));
    SendDamage(damage, LocalName(), DamageCause::FallDamage, direction, false, 103);
}

void gx_PlayerDamageManager::Suicide() {
    if (!isMine() || !gx_GameManager::Shared().isAlive) return;
    DamageData e;
    e.Damage = 500;
    e.From = LocalName();
    e.Direction = transform().position();
    // Goes through the normal request, so spawn protection, a waiting match or disabled damage
    // refuses it like any other hit.
    GetDamage(e);
}

void gx_PlayerDamageManager::SendDamage(float damage, const std::string& from, DamageCause cause,
                                        Vector3 direction, bool headShot, int gunID) {
    net::NetView* view = networkView();
    // Nothing is taken off locally at this point: the sender's own copy also waits for the call to
    // come back through the server.
    if (view == nullptr) return;
    // Through the service to everyone, the sender too: every client applies one player's damage in the same
    // order, so two shots that both kill name the same killer everywhere.
    view->RPC("SyncDamage", net::RpcTarget::AllBufferedViaServer, damage, from, static_cast<int>(cause),
              direction, headShot, gunID, Client().LocalPlayer());
}

void gx_PlayerDamageManager::DoRepetingDamage(int damage, int each, const std::optional<DamageData>& info) {
    m_RepetingDamage = damage;
    RepetingDamageInfo = info;
    // Ends an earlier repetition first, so a second call replaces the damage and rhythm instead of
    // running two timers side by side.
    CancelInvoke("MakeDamageRepeting");
    // The first tick has no delay, and an interval below one is raised to one second, so zero
    // cannot make it fire without pause. Each tick reads the members afresh and passes GetDamage,
    // so protection can refuse single ticks without ending the series.
    InvokeRepeating("MakeDamageRepeting", 0.0f, static_cast<float>(std::max(each, 1)), [this] {
        DamageData e;
        e.Damage = static_cast<float>(m_RepetingDamage);
        if (RepetingDamageInfo) {
            // The amount given to DoRepetingDamage wins over the one inside the info, which
            // supplies only the cause, the shooter and the other details.
            RepetingDamageInfo->Damage = e.Damage;
            e = *RepetingDamageInfo;
        } else {
            e.Cause = DamageCause::Map;
            e.Direction = Vector3();
        }
        GetDamage(e);
    });
}

void gx_PlayerDamageManager::CancelRepetingDamage() {
    CancelInvoke("MakeDamageRepeting");
}

// --- remote calls ---------------------------------------------------------------------------------------

void gx_PlayerDamageManager::SyncDamage(float damage, std::string killer, int cause, Vector3 direction,
                                        bool isHeadShot, int weaponID, net::Player,
                                        const net::MessageInfo& info) {
    net::NetView* view = networkView();
    if (view == nullptr) return;
    // The victim's own client (falls, areas, suicide), the attacker it names, or the master for a bot.
    const DamageCause why = static_cast<DamageCause>(cause);
    if (!RpcSender::SentByOwner(info, *view) && !RpcSender::SentByNamed(info, killer) &&
        !(why == DamageCause::Bot && RpcSender::SentByMaster(info))) {
        RpcSender::Refuse(info, "SyncDamage",
                          "neither the victim's owner, the attacker it names, nor the master");
        return;
    }
    // The cause arrives as a plain integer, so it is checked before it picks a sound, a weapon
    // name or a kill line.
    if (!IsDamageCause(cause)) {
        RpcSender::Refuse(info, "SyncDamage", "unknown damage cause " + std::to_string(cause));
        return;
    }
    // Must come before any change of health. A NaN taken off would leave a health that is neither
    // above zero nor at or below it, so the player could not die any more.
    if (!std::isfinite(damage) || damage < 0 || !std::isfinite(direction.x) || !std::isfinite(direction.y) ||
        !std::isfinite(direction.z)) {
        RpcSender::Refuse(info, "SyncDamage", "damage is not a finite, non-negative amount");
        return;
    }
    // A joiner takes the current health from "RpcSyncHealth"; the history of hits is not played again.
    if (info.replayed) return;
    // The stamped sender stands in for the argument, which a client could fill with anyone.
    const net::Player sender = info.Sender;
    // Once dead is set, later hits in the same burst stop here, so a death is posted and credited
    // once.
    if (dead || protecTime > 0) return;
    // The flag governs only the feedback in this block. The health below is taken off regardless,
    // since the requesting client has already decided that the hit counts.
    if (DamageEnabled) {
        if (health > 0) {
            if (isMine()) {
                // The overlay grows with the hit and, slightly, with the health already missing:
                // 30 damage at full health adds 30 * 0.2 = 6.
                damageAlphaValue += (damage + (maxHealth - health) * (Time::deltaTime() * kPi)) * 0.2f;
                gx_EventHandler::PlayerLocalShakeEvent(ShakeAmount, ShakeTime, 0.25f, false);
                if (gx_DamageIndicator* indicator = indicator_.get()) indicator->AttackFrom(direction);
                TimeToRegenerate = StartRegenerateIn;
            } else if (sender.IsValid() && sender.NickName() == LocalName()) {
                // Reached on the client whose player sent the hit, matched by nickname, so the hit
                // marker appears only once the server has passed the shot on.
                if (gx_UCrosshair* crosshair = gx_UCrosshair::Instance()) crosshair->OnHit();
            }
        }
        PlaySound(why == DamageCause::FallDamage || why == DamageCause::Fire ? InjuredSounds : HitsSound);
    }
    if (health > 0) {
        health -= damage;
        // Recorded with the damage, because Die takes the killer from here and the comparison in
        // Die decides who gets the credit.
        m_LastShot = killer;
        if (isMine()) {
            UpdateUI();
        } else if (auto* animation = GetComponentInChildren<gx_PlayerAnimations>(true)) {
            animation->OnGetHit();
        }
    }
    if (health <= 0) {
        // An overkill is levelled to zero: 20 health minus 50 damage ends at 0, not -30.
        health = 0;
        Die(m_LastShot, isHeadShot, why, weaponID, direction, sender);
        if (isMine()) {
            gx_GameManager::Shared().isAlive = false;
            // Raised after Die has finished, so listeners find the ragdoll, the kill camera and
            // the cleared isAlive already in place.
            gx_EventHandler::PlayerLocalDeathEvent();
        }
    }
}

void gx_PlayerDamageManager::PickUpHealth(float newHealth, const net::MessageInfo& info) {
    net::NetView* view = networkView();
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "PickUpHealth")) return;
    if (!std::isfinite(newHealth)) {
        RpcSender::Refuse(info, "PickUpHealth", "health is not a finite number");
        return;
    }
    // The owner may send a sum above the maximum, as OnPickUp does, so each receiver applies the
    // limit itself.
    health = std::min(newHealth, maxHealth);
}

void gx_PlayerDamageManager::RpcSyncHealth(float newHealth, const net::MessageInfo& info) {
    net::NetView* view = networkView();
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "RpcSyncHealth")) return;
    if (info.viewId != view->ViewID()) return;
    if (!std::isfinite(newHealth)) {
        RpcSender::Refuse(info, "RpcSyncHealth", "health is not a finite number");
        return;
    }
    health = std::min(newHealth, maxHealth);
}

// --- death and kill credit ------------------------------------------------------------------------------

void gx_PlayerDamageManager::Die(const std::string& killer, bool isHeadShot, DamageCause cause, int gunID,
                                 Vector3 hitPos, net::Player sender) {
    // Set before anything else, as it is what makes SyncDamage ignore further hits and OnUpdate
    // stop regenerating during the short time the object still exists.
    dead = true;
    // The owner drops the weapon in hand before its first-person rig goes down with the body.
    if (isMine() && gx_GameData::Instance() != nullptr && gx_GameData::Instance()->DropGunOnDeath)
        if (PlayerWeapons* weapons = GetComponentInChildren<PlayerWeapons>(true)) weapons->ThrwoCurrent(true);
    if (CharacterController* capsule = controller_.get()) capsule->SetEnabled(false);
    gx_BodyPartManager* body = BodyManager.get();
    const bool mine = isMine();
    if (body != nullptr) {
        // The gun stays on the body only when the gun is not dropped; the third-person weapons come with the
        // player sync, so there is nothing to hand over yet.
        if (mine) {
            body->SetLocalRagdoll(hitPos, nullptr, controller_ ? controller_->velocity() : Vector3());
        } else {
            body->Ragdolled(hitPos, true);
        }
    }
    // The ragdoll is already detached, so it stays.
    for (int i = 0; i < transform().childCount(); ++i)
        transform().GetChild(i)->gameObject().SetActive(false);

    gx_GameData* data = gx_GameData::Instance();
    // Only the three weapon causes look up gunID in the catalogue; the rest show the name of the
    // cause, so their gunID is never used as an index here.
    const std::string weapon =
        cause == DamageCause::Player || cause == DamageCause::Bot || cause == DamageCause::Explosion
            ? (data != nullptr ? data->GetWeapon(gunID).Name : std::string())
            : std::string(NameOf(cause));
    // A bot's kill is credited once, by the master, which decides the bots; every copy sees this death.
    if (cause == DamageCause::Bot && Client().IsMasterClient())
        if (BotRoster* bots = BotRoster::Find()) bots->CreditBotKill(killer);
    if (mine) {
        Debug::Log(Format("{0} died: {1} [{2}]", LocalName(), killer, weapon));
        net::Player me = Client().LocalPlayer();
        // Posted by the victim's own client only, so a death counts once however many copies run
        // this method.
        PlayerProperties::PostDeaths(me, 1);
        const std::string team = myTeam().value_or("None");
        if (body != nullptr) {
            body->gameObject().SetName("YOU");
            if (!KillCamTemplate.empty()) {
                // The camera is created at the player's place but targets the ragdoll's pelvis,
                // because this object is about to be destroyed.
                GameObject* cam =
                    Instantiate(KillCamTemplate, transform().position(), transform().rotation());
                if (cam != nullptr) {
                    if (auto* killCam = cam->GetComponent<gx_KillCam>())
                        killCam->SetTarget(sender, cause, killer, body->PelvisBone.get());
                    body->KillCameraCache = cam;
                }
            }
        }
        if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->OnKillCam(true, killer, gunID);
        // A player who is named as their own killer gets a line with no victim. No AddKill
        // follows, since the owner's branch returns before it.
        if (killer == LocalName()) {
            const std::string_view text =
                cause == DamageCause::FallDamage ? gx_GameTexts::DeathByFall : gx_GameTexts::CommittedSuicide;
            gx_EventHandler::KillEvent(LocalName(), "", std::string(text), team, 5, 20);
        }
        if (cause == DamageCause::Bot) {
            // The line takes the killer's colour: the bot's team, not the victim's.
            const BotRoster* bots = BotRoster::Find();
            const auto botTeam = bots != nullptr ? bots->TeamOfBot(killer) : std::nullopt;
            // If the roster is missing or does not know the bot, the line falls back to the
            // victim's team.
            const std::string killerTeam = botTeam ? PlayerProperties::GetTeamName(*botTeam) : team;
            gx_EventHandler::KillEvent(killer, gameObject().name(), KillLineWeapon(false, weapon), killerTeam,
                                       5, 0);
        }
        // The owner stops here; what follows is for the other clients, where the body is a remote
        // copy.
        StartSequence(DestroyThis());
        return;
    }
    // Names decide the credit: of all the clients that see this death, the one whose local player
    // is the last shooter books the kill.
    if (m_LastShot == LocalName()) AddKill(isHeadShot, weapon, gunID);
    // The death icon marks fallen teammates, so it is left out in a mode without teams and, below,
    // for a victim of another team.
    if (GetGameMode() == GameMode::FFA) return;
    net::NetView* view = networkView();
    if (view == nullptr) return;
    if (PlayerProperties::GetPlayerTeam(view->Owner()) !=
        PlayerProperties::GetPlayerTeam(Client().LocalPlayer()))
        return;
    if (gx_ObjectPooling* pool = gx_ObjectPooling::Instance()) {
        GameObject* icon = pool->Instantiate("deathicon", transform().position(), transform().rotation());
        if (icon != nullptr)
            if (auto* decal = icon->GetComponent<gx_DecalIcon>())
                decal->SetTempIcon(DeathIcon, DeathIconShowTime, 20);
    }
}

// Runs on the killer's client, so "me" and the team are the killer's while this object is the
// victim. Its name is read for the feed, which is why Start gives the owner's object the player's
// name.
void gx_PlayerDamageManager::AddKill(bool m_heat, const std::string& m_weapon, int W_id) {
    gx_GameData* data = gx_GameData::Instance();
    const std::string team = myTeam().value_or("None");
    const std::string victim = gameObject().name();
    gx_KillFeed* feed = gx_KillFeed::Instance();
    gx_KillNotifierManager* notifier = gx_KillNotifierManager::Instance();
    if (m_heat) {
        if (gx_GameManager* gm = gx_GameManager::Instance()) gm->Headshots++;
        const std::string text = KillLineWeapon(true, m_weapon);
        if (feed != nullptr) feed->OnKillFeed(LocalName(), victim, text, team, 6, 1);
        if (notifier != nullptr) notifier->NewKill(true);
    } else {
        const std::string text = KillLineWeapon(false, m_weapon);
        if (feed != nullptr) feed->OnKillFeed(LocalName(), victim, text, team, W_id, 0);
        if (notifier != nullptr) notifier->NewKill(false);
    }
    if (notifier == nullptr)
        Debug::LogWarning("Kill streak notifier is enabled but not integrate in this scene.");
    net::Player me = Client().LocalPlayer();
    PlayerProperties::PostKill(me, 1);
    int score = data != nullptr ? data->ScoreReward.ScorePerKill : 0;
    // The head-shot reward comes on top of the kill reward: with rewards of 100 and 50, a head
    // shot scores 150. Without a catalogue the score is 0, but the kill itself is still posted.
    if (m_heat && data != nullptr) score += data->ScoreReward.ScorePerHeadShot;
    LocalKillInfo info;
    info.Killed = victim;
    info.Weapon = m_weapon;
    info.HeadShot = m_heat;
    info.Score = score;
    gx_EventHandler::OnKillEvent(info);
    PlayerProperties::PostScore(me, score);
    if (GetGameMode() == GameMode::TDM) {
        const Team mine = PlayerProperties::GetPlayerTeam(me);
        // The team's point is added by the killer's client alone, in step with the single kill it
        // posts; a killer in neither team adds none.
        if (mine == Team::Delta || mine == Team::Recon) PlayerProperties::SetTeamScore(mine);
    }
}

Sequence gx_PlayerDamageManager::DestroyThis() {
    // The root stays active through this wait, as Die switches off only its children. The removal
    // then goes through the network client, and only the owner starts it.
    co_await WaitForSeconds(0.15f);
    Client().Destroy(&gameObject());
}

// --- health ---------------------------------------------------------------------------------------------

void gx_PlayerDamageManager::OnPickUp(int amount) {
    if (!isMine()) return;
    const float sum = health + static_cast<float>(amount);
    health = std::min(sum, maxHealth);
    UpdateUI();
    // The uncapped sum goes out and is capped on arrival: 80 health plus 50 is sent as 130, and
    // with a maximum of 100 both sides end at 100.
    if (net::NetView* view = networkView()) view->RPC("PickUpHealth", net::RpcTarget::OthersBuffered, sum);
}

void gx_PlayerDamageManager::OnNetworkPlayerConnected(net::Player player) {
    if (!isMine()) return;
    // Sent to the newcomer alone. It replaces the hit history, which SyncDamage skips when
    // replayed, so without it the newcomer's copy would stay at the full health set in Start.
    if (net::NetView* view = networkView()) view->RPC("RpcSyncHealth", player, health);
}

void gx_PlayerDamageManager::UpdateUI() {
    // The fraction is counted per 100 health, not per maxHealth: 45 health gives 0.45 for both the
    // colour blend and the bar.
    const float fraction = std::clamp(health, 0.0f, 900.0f) * 0.01f;
    CurColor = Color::Lerp(HealthColorLow, HealthColorHigh, fraction);
    if (Text* text = healthText_.get()) {
        // Rebuilt only when the shown number changes: regeneration refreshes the label every frame.
        const int whole = static_cast<int>(std::floor(health));
        if (whole != shownHealth_ || maxHealth != shownMax_) {
            text->text = Format("{0}<size=12>/{1}</size>", whole, maxHealth);
            shownHealth_ = whole;
            shownMax_ = maxHealth;
        }
        text->color = CurColor;
    }
    if (Image* bar = healthBar_.get()) {
        bar->SetFillAmount(fraction);
        bar->color = CurColor;
    }
}

void gx_PlayerDamageManager::PlaySound(const std::vector<std::string>& clips) {
    // An empty list means silence, and the return also keeps the random draw below from indexing
    // into nothing.
    if (clips.empty()) return;
    const std::string& clip = clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))];
    AudioSource::PlayClipAtPoint(clip, transform().position(), 1.0f);
}

}  // namespace kora
