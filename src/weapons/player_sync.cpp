/*
 * Keeps one player's body alike on all clients, in two roles. The owner writes pose, movement,
 * weapon and action state into the stream and sends shots, throws and weapon blocks as remote
 * calls. A copy stores each sample in OnSerializeView, and OnUpdate then moves the body, feeds the
 * animations, applies friend or foe and shows the matching weapon model. That last step sets
 * CurrenGun, which the shot calls act on, so a shot arriving while it is empty is dropped.
 * SlowLoop refreshes the name and team that the per-frame work relies on.
 */
#include "weapons/player_sync.h"

#include <algorithm>
#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/properties_keys.h"
#include "core/property_values.h"
#include "core/rpc_sender.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "player/body_part_manager.h"
#include "player/draw_name.h"
#include "player/first_person_controller.h"
#include "player/player_animations.h"
#include "player/player_damage_manager.h"
#include "weapons/gun_manager.h"
#include "weapons/network_gun.h"

namespace kora {

namespace {

// One NaN or infinite component rejects the whole value, since blending with it would give a
// result that is not finite either.
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace

KORA_COMPONENT(gx_PlayerSync) {
    d.Field("HeatTarget", &gx_PlayerSync::HeatTarget);
    d.Field("SmoothingDelay", &gx_PlayerSync::SmoothingDelay);
    d.Field("NetworkGuns", &gx_PlayerSync::NetworkGuns);
    d.Field("NetGunsRoot", &gx_PlayerSync::m_NetGunsRoot);
    d.Field("m_PositionModel", &gx_PlayerSync::m_PositionModel);
    d.Field("m_RotationModel", &gx_PlayerSync::m_RotationModel);
    d.Field("GManager", &gx_PlayerSync::GManager);
    d.Field("m_PlayerAnimation", &gx_PlayerSync::m_PlayerAnimation);
    d.Field("Controller", &gx_PlayerSync::Controller);
    d.Field("DrawName", &gx_PlayerSync::DrawName);
}

// The senders below name these methods as text, so a rename has to be made in both places.
KORA_RPC(gx_PlayerSync, FireSync);
KORA_RPC(gx_PlayerSync, FireGrenadeRpc);
KORA_RPC(gx_PlayerSync, SyncOffAmmoGrenade);
KORA_RPC(gx_PlayerSync, RPCSetWBlocked);

// A body without a networked view counts as owned, so it is never treated as a copy waiting for
// samples.
bool gx_PlayerSync::isOwner() const {
    const net::NetView* view = networkView();
    return view == nullptr || view->IsMine();
}

void gx_PlayerSync::Awake() {
    gx_ManagedBehaviour::Awake();
    if (!isConnected()) {
        // Without a connection there is nobody to sync with; only this component goes, not the
        // body.
        Destroy(this);
        return;
    }
    if (!net::NetworkClient::Get().InRoom()) return;
    remote_ = !isOwner();
    // Copies move the head target to the streamed pose, so one that was left inactive is switched
    // on.
    if (remote_ && HeatTarget)
        if (GameObject& head = HeatTarget.get()->gameObject(); !head.activeSelf()) head.SetActive(true);
    m_PositionControl = net::PositionSmoother(m_PositionModel.Settings());
    m_RotationControl = net::RotationSmoother(m_RotationModel.Settings());
    // References already set are kept; the searches only fill the gaps.
    if (!Controller) Controller = GetComponent<gx_FirstPersonController>();
    if (!PDM) PDM = GetComponent<gx_PlayerDamageManager>();
    if (!DrawName) DrawName = GetComponentInChildren<gx_DrawName>(true);
    if (!m_PlayerAnimation) m_PlayerAnimation = GetComponentInChildren<gx_PlayerAnimations>(true);
    if (!GManager) GManager = GetComponentInChildren<gx_GunManager>(true);
    m_CController = GetComponent<CharacterController>();
    // A room that does not carry the property counts as having friendly fire off.
    FrienlyFire = PropertyValues::Bool(net::NetworkClient::Get().RoomProperties(),
                                       PropertiesKeys::RoomFriendlyFire, false);
}

void gx_PlayerSync::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_NetworkCallbacks::PlayerEnteredRoom().Add(this, [this](net::Player) { OnPlayerEntered(); });
    gx_EventHandler::OnRoundEnd().Add(this, [this] {
        // The owner's damage manager stops its own damage; the copies refuse hits as well.
        roundEnded_ = true;
        if (gx_PlayerDamageManager* health = PDM.get()) health->DamageEnabled = false;
        if (gx_DrawName* tag = DrawName.get()) tag->OnGameFinish();
    });
}

void gx_PlayerSync::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    const gx_GameData* data = gx_GameData::Instance();
    // When weapons drop at death, the body must not go on showing one as well. NetGunsRoot handles
    // the opposite setting.
    if (data != nullptr && data->DropGunOnDeath)
        if (Transform* root = m_NetGunsRoot.get()) root->gameObject().SetActive(false);
    // Both handlers capture `this`, so they have to go here or a later event would call into a
    // disabled or destroyed object.
    gx_NetworkCallbacks::PlayerEnteredRoom().RemoveOwner(this);
    gx_EventHandler::OnRoundEnd().RemoveOwner(this);
}

void gx_PlayerSync::Start() {
    // At once, so a copy made for a joiner is named and sorted into friend or foe before its first frame.
    SlowLoop();
    // Repeated every second because name and team are read from the player's current data and can
    // change during a match.
    InvokeRepeating("SlowLoop", 1, 1, [this] { SlowLoop(); });
}

void gx_PlayerSync::SlowLoop() {
    const net::NetView* view = networkView();
    if (view == nullptr || !net::NetworkClient::Get().InRoom()) return;
    const net::Player owner = view->Owner();
    if (RemotePlayerName != owner.NickName()) RemotePlayerName = owner.NickName();
    RemoteTeam = GetTeamEnum(owner);
    if (!RemotePlayerName.empty() && gameObject().name() != RemotePlayerName)
        gameObject().SetName(RemotePlayerName);
    if (gx_DrawName* tag = DrawName.get()) tag->SetName(RemotePlayerName);
    // Both teams are read afresh, so a change on either side turns friend into foe, or back,
    // within about a second.
    isFriend = RemoteTeam == GetTeamEnum(net::NetworkClient::Get().LocalPlayer());
}

void gx_PlayerSync::OnSerializeView(net::NetStream& stream, const net::MessageInfo& info) {
    // The order of these writes is the stream's format: the reading half below takes the values in
    // the same order, and the two m_Synchronize flags have to agree on both sides. A field added,
    // moved or dropped here needs the same change there.
    if (stream.IsWriting()) {
        if (m_PositionModel.m_Synchronize) stream.SendNext(transform().localPosition());
        if (m_RotationModel.m_Synchronize) stream.SendNext(transform().localRotation());
        const Transform* head = HeatTarget.get();
        // The head pose is sent in world space while the body's is local to its parent; the copy
        // applies each in the same space it was sent in.
        stream.SendNext(head != nullptr ? head->position() : transform().position());
        stream.SendNext(head != nullptr ? head->rotation() : transform().rotation());
        const gx_FirstPersonController* c = Controller.get();
        stream.SendNext(static_cast<int32_t>(c != nullptr ? c->State : PlayerState::Idle));
        stream.SendNext(c != nullptr ? c->isGrounded() : true);
        const gx_GunManager* guns = GManager.get();
        stream.SendNext(static_cast<int32_t>(guns != nullptr ? guns->GetCurrentGunID() : -1));
        // Stored as well as sent, because code such as gx_PlayerIK reads FPState on the owner's
        // client too.
        FPState = CurrentFPState();
        stream.SendNext(static_cast<int32_t>(FPState));
        stream.SendNext(c != nullptr ? c->Velocity : Vector3());
        return;
    }
    if (isOwner()) return;
    // Preset with the last known values, so a read that fills nothing in leaves the old state
    // standing.
    Vector3 position, head = HeadPos, moving = velocity;
    Quaternion rotation, headRot = HeadRot;
    bool hasPosition = m_PositionModel.m_Synchronize && stream.ReceiveNext(position);
    bool hasRotation = m_RotationModel.m_Synchronize && stream.ReceiveNext(rotation);
    int32_t state = m_state, gun = CurNetGun, fp = static_cast<int32_t>(FPState);
    stream.ReceiveNext(head);
    stream.ReceiveNext(headRot);
    stream.ReceiveNext(state);
    stream.ReceiveNext(m_grounded);
    stream.ReceiveNext(gun);
    stream.ReceiveNext(fp);
    stream.ReceiveNext(moving);
    // A broken sample would throw the body (and its colliders) out of the world: keep the last good values.
    hasPosition = hasPosition && Finite(position);
    hasRotation = hasRotation && Finite(rotation);
    if (Finite(head)) HeadPos = head;
    if (Finite(headRot)) HeadRot = headRot;
    if (Finite(moving)) velocity = moving;
    m_state = state;
    CurNetGun = gun;
    FPState = static_cast<PlayerFPState>(fp);
    // Noted now because the flag is set at the end of this method.
    const bool first = !m_ReceivedNetworkUpdate;
    // The owner's own speed drives the glide, so the stream carries no speed of the smoother's.
    if (hasPosition) {
        // A stopped owner still has its copy trailing by about a sample: the copy closes that gap at the
        // owner's last walking speed and stops on the spot, instead of creeping in.
        // A lost or late sample leaves the copy further behind than one interval: it catches up at up to
        // kCatchUp times the owner's speed, never faster, so it neither jumps nor falls behind for good.
        const Vector3 here = transform().localPosition();
        const float gap = Vector3::Distance(here, position);
        const float speed = velocity.magnitude();
        if (speed > 0.05f) lastSpeed_ = speed;
        // Below 0.05 the owner counts as standing, and the copy uses the last walking speed, but
        // at least 1, so a body that has not walked yet still gets to its place.
        const float base = speed > 0.05f ? speed : std::max(lastSpeed_, 1.0f);
        const float interval =
            1.0f / static_cast<float>(std::max(1, net::NetworkClient::Get().settings().serializationRate));
        // The gap is measured against what the owner covers in one interval. At speed 5 and 10
        // samples a second that is 0.5: a gap of 0.5 gives factor 1, a gap of 0.6 asks for 1.2,
        // and kCatchUp is the ceiling.
        const float factor = speed > 0.05f ? std::clamp(gap / (base * interval), 1.0f, kCatchUp) : kCatchUp;
        Vector3 drive = velocity.normalized() * (base * factor);
        // A stopped owner's velocity gives no useful direction, so the drive points along the
        // remaining gap. Within 0.01 the copy counts as arrived and is not aimed anew.
        if (speed <= 0.05f && gap > 0.01f) drive = (position - here).normalized() * (base * factor);
        m_PositionControl.OnSample(position, info.SentServerTime, drive);
    }
    if (hasRotation) m_RotationControl.OnSample(rotation, info.SentServerTime);
    if (first) {
        // A new copy (a joiner's, or a respawn) stands where the owner is instead of gliding from the spawn.
        if (hasPosition) transform().SetLocalPosition(position);
        if (hasRotation) transform().SetLocalRotation(rotation);
        if (Transform* head = HeatTarget.get()) head->SetPositionAndRotation(HeadPos, HeadRot);
    }
    m_ReceivedNetworkUpdate = true;
}

void gx_PlayerSync::OnUpdate() {
    const net::NetView* view = networkView();
    if (view == nullptr || view->IsMine() || !net::NetworkClient::Get().InRoom()) return;
    const float dt = Time::deltaTime();
    // Before the first sample there is nothing to glide to, so the body stays where it was
    // created.
    if (m_ReceivedNetworkUpdate) {
        if (m_PositionModel.m_Synchronize)
            transform().SetLocalPosition(
                m_PositionControl.Update(transform().localPosition(), dt, net::NetworkClient::Get().Time()));
        if (m_RotationModel.m_Synchronize)
            transform().SetLocalRotation(m_RotationControl.Update(transform().localRotation(), dt));
        if (Transform* head = HeatTarget.get()) {
            // SmoothingDelay acts as a rate, so a larger value follows faster: at 60 frames a
            // second a value of 10 closes about a sixth of the distance each frame.
            head->SetPosition(Vector3::Lerp(head->position(), HeadPos, dt * SmoothingDelay));
            head->SetRotation(HeadRot);
        }
    }
    if (gx_PlayerAnimations* anim = m_PlayerAnimation.get()) {
        anim->state = m_state;
        anim->grounded = m_grounded;
        anim->velocity = velocity;
        anim->FPState = static_cast<int>(FPState);
    }
    TeamRelation();
    // While blocked the models were hidden by RPCSetWBlocked; switching here would show the
    // current one again on the next frame.
    if (!isWeaponBlocked) CurrentTPVGun(false);
}

void gx_PlayerSync::TeamRelation() {
    gx_PlayerDamageManager* health = PDM.get();
    gx_DrawName* tag = DrawName.get();
    // A teammate takes damage only with friendly fire on, always shows its name tag and has its
    // capsule switched off. Anyone else, and everyone in FFA, takes damage, has the capsule on and
    // shows the tag only to spectators. This runs every frame, so the switches are made only on a
    // difference.
    if (GetGameMode() != GameMode::FFA && isFriend) {
        // Never undo the round end: after it nobody takes damage.
        if (health != nullptr && !roundEnded_) health->DamageEnabled = FrienlyFire;
        if (tag != nullptr && !tag->enabled()) tag->SetEnabled(true);
        if (CharacterController* capsule = m_CController.get(); capsule != nullptr && capsule->enabled())
            capsule->SetEnabled(false);
        // Each new local player object (a respawn) needs the teammate's hit boxes to ignore it again.
        const int local = gx_GameManager::Shared().m_view;
        // Waits until the local player's view exists, then runs once per view id: after 1001 is
        // handled nothing more happens until a respawn brings, say, 1002.
        if (local != ignoredForView_ && local > 0 && net::NetworkClient::Get().FindView(local) != nullptr) {
            if (auto* body = GetComponentInChildren<gx_BodyPartManager>(true)) body->IgnorePlayerCollider();
            ignoredForView_ = local;
            SendInfo = true;
        }
        return;
    }
    if (health != nullptr && !roundEnded_) health->DamageEnabled = true;
    if (CharacterController* capsule = m_CController.get(); capsule != nullptr && !capsule->enabled())
        capsule->SetEnabled(true);
    if (tag != nullptr) {
        const gx_RoomMenu* menu = gx_RoomMenu::Instance();
        const bool show = menu != nullptr && menu->SpectatorMode;
        if (tag->enabled() != show) tag->SetEnabled(show);
    }
}

// The first match wins: a gun reloading while its player runs gives Reloading, and running hides
// both firing and aiming. Without a weapon the state is Idle.
PlayerFPState gx_PlayerSync::CurrentFPState() const {
    const gx_GunManager* guns = GManager.get();
    const gx_Gun* gun = guns != nullptr ? guns->GetCurrentWeapon() : nullptr;
    if (gun == nullptr) return PlayerFPState::Idle;
    const gx_FirstPersonController* c = Controller.get();
    if (gun->isReloading) return PlayerFPState::Reloading;
    if (c != nullptr && c->State == PlayerState::Running) return PlayerFPState::Running;
    if (gun->isFiring) return gun->isAimed ? PlayerFPState::FireAiming : PlayerFPState::Firing;
    return gun->isAimed ? PlayerFPState::Aiming : PlayerFPState::Idle;
}

Transform* gx_PlayerSync::NetGunsRoot() {
    const gx_GameData* data = gx_GameData::Instance();
    // When weapons are not dropped at death, the model of the weapon in hand is switched on before
    // the root is handed out. Passing true reads the gun manager, because the owner never receives
    // a CurNetGun from the stream.
    if (data != nullptr && !data->DropGunOnDeath) CurrentTPVGun(true);
    return m_NetGunsRoot.get();
}

void gx_PlayerSync::CurrentTPVGun(bool local) {
    const gx_GunManager* guns = GManager.get();
    if (guns == nullptr) return;
    int wanted = CurNetGun;
    if (local) {
        const gx_Gun* current = guns->GetCurrentWeapon();
        wanted = current != nullptr ? current->GunID : -1;
    }
    for (const auto& ref : NetworkGuns) {
        gx_NetworkGun* model = ref.get();
        if (model == nullptr) continue;
        // The test for wanted >= 0 matters because a model without LocalGun also has id -1 and
        // would otherwise match "no weapon".
        const bool shown = model->GetWeaponID() == wanted && wanted >= 0;
        // The body's weapon type is set only when the model changes, not on every frame. The local
        // pass leaves CurrenGun alone.
        if (shown && !local && CurrenGun.get() != model) {
            CurrenGun = Ref<gx_NetworkGun>(model);
            model->SetUpType();
        }
        if (model->gameObject().activeSelf() != shown) model->gameObject().SetActive(shown);
    }
}

// --- sent by the owner ---

void gx_PlayerSync::IsFire(GunType type, Vector3 hitPosition) {
    if (net::NetView* view = networkView())
        view->RPC("FireSync", net::RpcTarget::Others, static_cast<int32_t>(type), hitPosition);
}

void gx_PlayerSync::IsFireGrenade(float spread, Vector3 position, Quaternion rotation, Vector3 angular) {
    if (net::NetView* view = networkView())
        view->RPC("FireGrenadeRpc", net::RpcTarget::Others, spread, position, rotation, angular);
}

void gx_PlayerSync::SetActiveGrenade(bool active) {
    if (net::NetView* view = networkView()) view->RPC("SyncOffAmmoGrenade", net::RpcTarget::Others, active);
}

void gx_PlayerSync::SetWeaponBlocked(bool blocked) {
    // Set directly, since the call goes to the others only and does not come back to the sender.
    isWeaponBlocked = blocked;
    if (net::NetView* view = networkView()) view->RPC("RPCSetWBlocked", net::RpcTarget::Others, blocked);
}

void gx_PlayerSync::OnPlayerEntered() {
    // The joiner learns the block from every owner, since the call is not kept for it.
    if (!isMine()) return;
    if (net::NetView* view = networkView())
        view->RPC("RPCSetWBlocked", net::RpcTarget::Others, isWeaponBlocked);
}

// --- received by the copies ---

void gx_PlayerSync::FireSync(int m_type, Vector3 hitPosition, const net::MessageInfo& info) {
    net::NetView* view = networkView();
    // Only the view's owner may fire for this body; the other remote calls below begin with the
    // same check.
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "FireSync")) return;
    if (!Finite(hitPosition)) {
        RpcSender::Refuse(info, "FireSync", "the hit position is not a finite point");
        return;
    }
    gx_NetworkGun* gun = CurrenGun.get();
    if (gun == nullptr) return;
    gx_PlayerAnimations* anim = m_PlayerAnimation.get();
    // Shotgun, Sniper and Burst replay the shot without a fire animation. Grenades are not
    // expected here, as their throws arrive through FireGrenadeRpc with a full pose.
    switch (static_cast<GunType>(m_type)) {
        case GunType::Shotgun:
        case GunType::Sniper:
        case GunType::Burst:
            gun->Fire(hitPosition);
            break;
        case GunType::Machinegun:
        case GunType::Pistol:
            gun->Fire(hitPosition);
            if (anim != nullptr) anim->PlayFireAnimation(static_cast<GunType>(m_type));
            break;
        case GunType::Knife:
            gun->KnifeFire();
            if (anim != nullptr) anim->PlayFireAnimation(GunType::Knife);
            break;
        default:
            Debug::LogWarning("Not defined weapon type to sync bullets.");
            break;
    }
}

void gx_PlayerSync::FireGrenadeRpc(float m_spread, Vector3 pos, Quaternion rot, Vector3 angular,
                                   const net::MessageInfo& info) {
    net::NetView* view = networkView();
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "FireGrenadeRpc")) return;
    // These values become the projectile's pose and spin directly, so one bad number refuses the
    // whole throw; there is no earlier good value to fall back on.
    if (!std::isfinite(m_spread) || !Finite(pos) || !Finite(rot) || !Finite(angular)) {
        RpcSender::Refuse(info, "FireGrenadeRpc", "the throw has a value that is not finite");
        return;
    }
    if (gx_NetworkGun* gun = CurrenGun.get()) gun->GrenadeFire(m_spread, pos, rot, angular);
}

void gx_PlayerSync::SyncOffAmmoGrenade(bool active, const net::MessageInfo& info) {
    net::NetView* view = networkView();
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "SyncOffAmmoGrenade")) return;
    gx_NetworkGun* gun = CurrenGun.get();
    if (gun == nullptr) {
        Debug::LogError("Grenade is not active on TPS Player");
        return;
    }
    // The call does not say which weapon it means, so it applies to the current model. The type
    // check keeps it from switching parts of another weapon.
    const GunType type = gun->Info().Type;
    if (type != GunType::Grenade) {
        Debug::LogError("Gun type is not grenade, can't desactive it: " + std::string(NameOf(type)));
        return;
    }
    gun->DesactiveGrenade(active);
}

void gx_PlayerSync::RPCSetWBlocked(bool isBlocked, const net::MessageInfo& info) {
    net::NetView* view = networkView();
    if (view == nullptr || !RpcSender::IsOwner(info, *view, "RPCSetWBlocked")) return;
    isWeaponBlocked = isBlocked;
    // Only hiding is done here. After an unblock, OnUpdate runs CurrentTPVGun again, and that
    // brings the right model back.
    if (isBlocked)
        for (const auto& ref : NetworkGuns)
            if (gx_NetworkGun* model = ref.get()) model->gameObject().SetActive(false);
    if (gx_PlayerAnimations* anim = m_PlayerAnimation.get()) anim->OnWeaponBlock(isBlocked);
}

}  // namespace kora
