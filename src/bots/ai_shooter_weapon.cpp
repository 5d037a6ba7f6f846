/*
 * Arms a bot and carries out its shots, reloads and grenade throws. The master draws a weapon in
 * Start and shares its index, and from then on Fire decides on the master whether a shot, a
 * grenade or nothing follows. Each action is then sent to the other clients, where RpcFire,
 * RpcReload and FireGrenadeRPC replay it for show. attackTime holds back the next shot and canFire
 * blocks firing during a reload; both are read by Fire alone. Weapon() yields null until a valid
 * index is set, and Fire and RpcFire do nothing until then.
 */
#include "bots/ai_shooter_weapon.h"

#include <algorithm>
#include <cmath>

#include "bots/ai_shooter_agent.h"
#include "core/game_data.h"
#include "core/network_callbacks.h"
#include "core/object_pooling.h"
#include "core/rpc_sender.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "weapons/bullet.h"
#include "weapons/projectile.h"

namespace kora {

KORA_STRUCT(AIWeapon) {
    d.Field("Name", &AIWeapon::Name);
    d.Field("GunID", &AIWeapon::GunID);
    d.Field("Bullets", &AIWeapon::Bullets);
    d.Field("AttackRate", &AIWeapon::AttackRate);
    d.Field("Damage", &AIWeapon::Damage);
    d.Field("BulletName", &AIWeapon::BulletName);
    d.Field("WeaponObject", &AIWeapon::WeaponObject);
    d.Field("FirePoint", &AIWeapon::FirePoint);
    d.Field("FireAudio", &AIWeapon::FireAudio);
    d.Field("ReloadAudio", &AIWeapon::ReloadAudio);
}
KORA_COMPONENT(gx_AIShooterWeapon) {
    d.Field("Grenades", &gx_AIShooterWeapon::Grenades);
    d.Field("GrenadeSpeed", &gx_AIShooterWeapon::GrenadeSpeed);
    d.Field("m_AIWeapons", &gx_AIShooterWeapon::m_AIWeapons);
    d.Field("Grenade", &gx_AIShooterWeapon::Grenade);
    d.Field("GrenadeFirePoint", &gx_AIShooterWeapon::GrenadeFirePoint);
    d.Field("FireSource", &gx_AIShooterWeapon::FireSource);
}
// The calls below name these methods as strings, so a renamed method needs its string changed too.
KORA_RPC(gx_AIShooterWeapon, SyncAIWeapon);
KORA_RPC(gx_AIShooterWeapon, RpcFire);
KORA_RPC(gx_AIShooterWeapon, RpcReload);
KORA_RPC(gx_AIShooterWeapon, FireGrenadeRPC);

namespace {

// The speed LobVelocity solves for. GrenadeSpeed does not enter that calculation; it is only
// handed to the projectile.
constexpr float kLaunchSpeed = 15.0f;

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Filters positions and velocities that arrive in messages, since one NaN would spread into the
// transform or the physics body it is given to.
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// --- lifecycle ------------------------------------------------------------------------------------------

void gx_AIShooterWeapon::Awake() {
    AI = GetComponent<gx_AIShooterAgent>();
    Anim = GetComponentInChildren<Animator>(true);
    Pooling = gx_ObjectPooling::Instance();
}

void gx_AIShooterWeapon::OnEnable() {
    // Registered under `this`, the key OnDisable uses for removal. The callback captures the raw
    // pointer, so it must not outlive the component.
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this, [this](net::Player p) { OnPlayerEntered(p); });
    subscribed_ = true;
}

void gx_AIShooterWeapon::OnDisable() {
    if (!subscribed_) return;
    gx_NetworkCallbacks::RemoveOwner(this);
    subscribed_ = false;
}

void gx_AIShooterWeapon::Start() {
    // Lets the first shot go off without a delay.
    attackTime = Time::time();
    // Other copies draw nothing and wait for SyncAIWeapon, since separate draws would show
    // different guns. With no weapons listed, Weapon() stays null and the bot never fires.
    if (!decides() || m_AIWeapons.empty()) return;
    const int index = Random::Range(0, static_cast<int>(m_AIWeapons.size()));
    net::NetView* view = networkView();
    if (view != nullptr && Client().InRoom()) {
        // The target includes the sender, so the master also arms itself through SyncAIWeapon.
        view->RPC("SyncAIWeapon", net::RpcTarget::All, index);
    } else {
        ChooseWeapon(index);
    }
}

bool gx_AIShooterWeapon::decides() const {
    return !Client().InRoom() || Client().IsMasterClient();
}

void gx_AIShooterWeapon::OnPlayerEntered(net::Player player) {
    // A newcomer missed the message sent from Start, so the master repeats the index to that
    // player alone. A negative WeaponID means nothing has been chosen yet.
    if (!Client().IsMasterClient() || WeaponID < 0) return;
    if (net::NetView* view = networkView()) view->RPC("SyncAIWeapon", player, WeaponID);
}

// Null for an index outside the list; callers must test for it. The pointer refers into
// m_AIWeapons, so it must not be kept across a change to that vector.
const AIWeapon* gx_AIShooterWeapon::Weapon() const {
    if (WeaponID < 0 || WeaponID >= static_cast<int>(m_AIWeapons.size())) return nullptr;
    return &m_AIWeapons[static_cast<size_t>(WeaponID)];
}

// Falls back to the bot's own transform when no weapon or muzzle is set, so callers always get a
// usable position.
Transform& gx_AIShooterWeapon::FirePoint() const {
    const AIWeapon* w = Weapon();
    if (w != nullptr)
        if (Transform* muzzle = w->FirePoint.get()) return *muzzle;
    return transform();
}

// Expects a valid index and does not check it: Start draws within the list, and SyncAIWeapon tests
// the number it receives.
void gx_AIShooterWeapon::ChooseWeapon(int index) {
    WeaponID = index;
    // Every model is hidden first, so a second choice does not leave two guns in the bot's hands.
    for (const AIWeapon& w : m_AIWeapons)
        if (GameObject* model = w.WeaponObject.get()) model->SetActive(false);
    const AIWeapon& chosen = m_AIWeapons[static_cast<size_t>(index)];
    bullets = chosen.Bullets;
    if (GameObject* model = chosen.WeaponObject.get()) model->SetActive(true);
    if (Animator* anim = Anim.get())
        if (gx_GameData* data = gx_GameData::Instance())
            anim->SetInteger("GunType", static_cast<int>(data->GetWeapon(chosen.GunID).Type));
}

// --- firing ---------------------------------------------------------------------------------------------

void gx_AIShooterWeapon::Fire(FireReason reason) {
    gx_AIShooterAgent* agent = AI.get();
    const AIWeapon* weapon = Weapon();
    if (!decides() || !canFire || agent == nullptr || weapon == nullptr) return;
    // A blocked line of sight stops every kind of shot, Forced included. The next test applies to
    // Normal alone, so OnMove and Forced shots may go off without the target in front.
    if (agent->ObstacleBetweenTarget()) return;
    if (reason == FireReason::Normal && !agent->playerInFront()) return;
    const float now = Time::time();
    if (now < attackTime) return;

    // A grenade needs a target at least 12 units away, more than five shots since the last pause,
    // and a draw above 185 out of 200, roughly a 7% chance for each shot that gets this far.
    if (Grenades > 0 && agent->TargetDistance() >= 12 && FollowingShoots > 5 && Random::Range(0, 200) > 185) {
        // The zero vectors are placeholders: a local throw works out its velocity and direction at
        // the moment of release.
        ThrowGrenade(true, Vector3(), Vector3());
        // Must follow ThrowGrenade, which sets attackTime to one AttackRate from now; this longer
        // wait replaces it.
        attackTime = now + 3.3f;
        return;
    }
    if (Animator* anim = Anim.get()) anim->SetInteger("UpperState", 1);
    // Shots on the move come two to five times slower: an AttackRate of 0.1 gives a wait between
    // 0.2 and 0.5 s.
    const float delay = reason == FireReason::OnMove
                            ? Random::Range(weapon->AttackRate * 2, weapon->AttackRate * 5)
                            : weapon->AttackRate;
    attackTime = now + delay;

    Transform& muzzle = FirePoint();
    const Vector3 aim = agent->TargetPosition();
    gx_ObjectPooling* pool = Pooling.get();
    if (pool == nullptr) Pooling = pool = gx_ObjectPooling::Instance();
    GameObject* shot = pool != nullptr ? pool->Instantiate(weapon->BulletName, muzzle.position(),
                                                           transform().root().rotation())
                                       : nullptr;
    if (shot != nullptr) {
        bullet = shot;
        // A zero vector has no direction to face, so the shot keeps the bot's rotation when muzzle
        // and aim coincide.
        if (aim != muzzle.position()) shot->transform().SetForward(aim - muzzle.position());
        gx_GameData* data = gx_GameData::Instance();
        m_BulletData.Damage = weapon->Damage;
        // Marks the master's shot as the real one; RpcFire sets the flag to true on the copies it
        // shows.
        m_BulletData.isNetwork = false;
        m_BulletData.Position = transform().position();
        m_BulletData.WeaponID = weapon->GunID;
        m_BulletData.Spread = 2;
        m_BulletData.MaxSpread = 3;
        m_BulletData.Speed = 200;
        m_BulletData.LifeTime = 10;
        m_BulletData.WeaponName = data != nullptr ? data->GetWeapon(weapon->GunID).Name : weapon->Name;
        if (auto* b = shot->GetComponent<gx_Bullet>()) {
            b->SetUp(m_BulletData);
            const net::NetView* view = networkView();
            // Credits the bullet to this bot by name, view and team. View 0 is used if the bot has
            // no network view.
            b->AISetUp(agent->AIName(), view != nullptr ? view->ViewID() : 0, agent->AITeam);
        }
        ++ShotsFired;
    } else {
        // A missing pool entry still costs a round: the sound, the bullet count and the message
        // below go ahead.
        Debug::LogWarning("Bot " + agent->AIName() + ": no pooled \"" + weapon->BulletName + "\" to fire");
    }
    if (AudioSource* source = FireSource.get(); source != nullptr && source->enabled()) {
        source->pitch = Random::Range(0.85f, 1.1f);
        source->PlayOneShot(weapon->FireAudio);
    }
    bullets -= 1;
    FollowingShoots += 1;
    // Sent to the others only, as the master has already spawned its bullet. Muzzle and aim travel
    // along, so the copies need not know the bot's target.
    if (net::NetView* view = networkView(); view != nullptr && Client().InRoom())
        view->RPC("RpcFire", net::RpcTarget::Others, muzzle.position(), aim);
    if (bullets <= 0) {
        // Blocks Fire until ReloadEnd restores it together with a full magazine.
        canFire = false;
        Reload(true);
    } else if (FollowingShoots > 5 && Random::Range(0, 15) > 12) {
        FollowingShoots = 0;
        attackTime += Random::Range(0.01f, 5.0f);
    }
    isFiring = true;
}

void gx_AIShooterWeapon::Reload(bool local) {
    // The local flag separates the master's reload from its replay. Only the local one sends a
    // message, so a replay does not set off another.
    if (local)
        if (net::NetView* view = networkView(); view != nullptr && Client().InRoom())
            view->RPC("RpcReload", net::RpcTarget::Others);
    const AIWeapon* weapon = Weapon();
    const size_t clips = weapon != nullptr ? weapon->ReloadAudio.size() : 0;
    // 0.25 s, then each reload sound 0.5 s apart, the last one lasting 0.5 s.
    const float wait = 0.25f + 0.5f * static_cast<float>(std::max<size_t>(clips, 1));
    Invoke("ReloadStart", 0.25f, [this] {
        if (Animator* anim = Anim.get()) anim->SetInteger("UpperState", 2);
        if (const AIWeapon* w = Weapon())
            if (AudioSource* source = FireSource.get())
                for (const std::string& clip : w->ReloadAudio)
                    source->PlayOneShot(clip);
    });
    // Both kinds return the animation to rest, but only a local reload refills the magazine and
    // frees canFire; a copy keeps no ammunition count here.
    Invoke("ReloadEnd", wait, [this, local] {
        if (Animator* anim = Anim.get()) anim->SetInteger("UpperState", 0);
        if (!local) return;
        canFire = true;
        if (const AIWeapon* w = Weapon()) bullets = w->Bullets;
    });
}

void gx_AIShooterWeapon::ThrowGrenade(bool local, Vector3 velocity, Vector3 forward) {
    // The animation starts now and the grenade leaves the hand 0.7 s later, in the callback below.
    if (Animator* anim = Anim.get()) {
        anim->SetInteger("UpperState", 2);
        anim->SetTrigger("Grenade");
    }
    if (const AIWeapon* w = Weapon()) attackTime = Time::time() + w->AttackRate;
    // The stock is counted on the throwing side alone; a replayed throw does not touch it.
    if (local) --Grenades;
    Invoke("Grenade", 0.7f, [this, local, velocity, forward] {
        gx_AIShooterAgent* agent = AI.get();
        if (Grenade.empty() || agent == nullptr) return;
        Transform* point = GrenadeFirePoint.get();
        const Vector3 from = point != nullptr ? point->position() : transform().position();
        GameObject* go = kora::Instantiate(Grenade, from, transform().root().rotation());
        if (go == nullptr) return;
        BulletData data;
        data.Damage = 100;
        data.isNetwork = !local;
        data.Position = transform().position();
        data.Spread = 2;
        data.MaxSpread = 3;
        data.Speed = GrenadeSpeed;
        data.LifeTime = 5;
        data.WeaponName = "Grenade";
        if (auto* projectile = go->GetComponent<gx_Projectile>()) {
            projectile->SetUp(data);
            const net::NetView* view = networkView();
            projectile->AISetUp(view != nullptr ? view->ViewID() : 0, agent->AITeam, agent->AIName());
        }
        Vector3 v = velocity;
        Vector3 f = forward;
        if (local) {
            // Computed at release and not when the throw began, so the grenade goes to where the
            // target is after the 0.7 s wind-up.
            v = GetVelocity(agent->TargetPosition());
            f = agent->TargetPosition() - go->transform().position();
            // Sends the finished velocity, so the other clients repeat this throw and do not aim
            // one of their own.
            if (net::NetView* view = networkView(); view != nullptr && Client().InRoom())
                view->RPC("FireGrenadeRPC", net::RpcTarget::Others, v, f);
        }
        if (auto* body = go->GetComponent<Rigidbody>()) {
            body->SetVelocity(v);
            body->AddTorque(go->transform().right() * -5500.0f);
        }
        // A replay uses the direction from the message; a zero vector is skipped because it gives
        // no facing.
        if (f != Vector3()) go->transform().SetForward(f);
    });
}

Vector3 gx_AIShooterWeapon::GetVelocity(Vector3 target) const {
    return LobVelocity(transform().position(), target, Physics::gravity());
}

Vector3 gx_AIShooterWeapon::LobVelocity(Vector3 from, Vector3 target, Vector3 g) {
    // Solves d = v*T + g*T²/2 for a launch speed of 15. Setting |v| to that speed leaves a
    // quadratic in T², with b and disc as its terms.
    const Vector3 d = target - from;
    const float s2 = kLaunchSpeed * kLaunchSpeed;
    const float b = Vector3::Dot(d, g) + s2;
    const float g2 = g.sqrMagnitude();
    const float disc = b * b - g2 * d.sqrMagnitude();
    // A negative disc means the target is out of reach: on level ground with gravity 10, beyond
    // 225 / 10 = 22.5 units. The grenade is then thrown towards it at a fixed upward slant and
    // falls where it may. Zero gravity also ends here, which avoids dividing by g2 below.
    if (disc < 0 || g2 <= 0) {
        Vector3 flat(d.x, 0, d.z);
        flat = flat.normalized();
        flat.y = 0.7f;
        return flat * kLaunchSpeed;
    }
    // The plus sign picks the longer of the two flight times, hence the high arc. For a level
    // target 10 units away and gravity 10, b is 225, disc 40625 and T about 2.92 s.
    const float T = std::sqrt((b + std::sqrt(disc)) * 2 / g2);
    if (!(T > 1e-4f)) return Vector3(0, 0.7f, 0) * kLaunchSpeed;  // the target is where the throw starts
    // In that example this gives about 3.42 along the ground and 14.6 upwards, which together make
    // the speed of 15.
    return d / T - g * (T / 2);
}

// --- remote calls ---------------------------------------------------------------------------------------

void gx_AIShooterWeapon::SyncAIWeapon(int index, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "SyncAIWeapon")) return;
    // ChooseWeapon indexes the list without a test, so a bad number has to be stopped here.
    if (index < 0 || index >= static_cast<int>(m_AIWeapons.size())) {
        RpcSender::Refuse(info, "SyncAIWeapon", "no weapon entry " + std::to_string(index));
        return;
    }
    ChooseWeapon(index);
}

void gx_AIShooterWeapon::RpcFire(Vector3 muzzle, Vector3 aim, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "RpcFire")) return;
    // Also drops shots that arrive before the weapon index is known; the sound at the end
    // dereferences Weapon() and relies on this.
    if (Weapon() == nullptr || !Finite(muzzle) || !Finite(aim)) return;
    gx_ObjectPooling* pool = Pooling.get();
    GameObject* shot =
        pool != nullptr ? pool->Instantiate("bullet", muzzle, transform().root().rotation()) : nullptr;
    if (shot == nullptr) return;
    if (aim != muzzle) shot->transform().SetForward(aim - muzzle);
    // Works on a copy, so marking this bullet as a network one does not alter m_BulletData, which
    // Fire uses if this client becomes the master.
    BulletData copy = m_BulletData;
    copy.isNetwork = true;
    copy.Speed = 200;
    copy.LifeTime = 10;
    if (auto* b = shot->GetComponent<gx_Bullet>()) b->SetUp(copy);
    ++CopiesShown;
    if (AudioSource* source = FireSource.get(); source != nullptr && source->enabled())
        source->PlayOneShot(Weapon()->FireAudio);
}

void gx_AIShooterWeapon::RpcReload(const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "RpcReload")) return;
    // False keeps the replay from sending RpcReload again and from touching the magazine or
    // canFire.
    Reload(false);
}

void gx_AIShooterWeapon::FireGrenadeRPC(Vector3 velocity, Vector3 forward, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "FireGrenadeRPC")) return;
    if (!Finite(velocity) || !Finite(forward)) return;
    // Passes on the thrower's velocity and direction; with local false, the stock stays as it is
    // and nothing is sent back.
    ThrowGrenade(false, velocity, forward);
}

}  // namespace kora
