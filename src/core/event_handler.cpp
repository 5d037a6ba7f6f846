/*
 * Keeps one listener list per event for the current runtime and hands raised values straight to
 * it. A component subscribes through the accessor of an event, and the matching raise method goes
 * through that same accessor, so both meet in one list. No raised value is kept here, so a
 * component that subscribes later must read the current state elsewhere. RemoveOwner goes through
 * all the lists at once, which spares a component from remembering what it subscribed to.
 */
#include "core/event_handler.h"

#include "platform/engine/runtime.h"

namespace kora {
namespace {

// The listener lists of one runtime; they live as long as it does, across scene changes.
struct EventHandlerEvents {
    gx_EventHandler::FallEvent fall;
    gx_EventHandler::KillFeedEvent killFeed;
    // Same type as changeWeapon but a separate list: this one carries an amount, the other a gun
    // id, so the compiler won't notice if the two are mixed up.
    gx_EventHandler::IntEvent pickUp;
    gx_EventHandler::KitAirEvent_ kitAir;
    gx_EventHandler::KitAmmoEvent kitAmmo;
    gx_EventHandler::KillEvent_ kill;
    gx_EventHandler::SignalEvent roundEnd;
    gx_EventHandler::SignalEvent smallImpact;
    gx_EventHandler::DamageEvent damage;
    gx_EventHandler::SignalEvent localDeath;
    gx_EventHandler::SignalEvent localSpawn;
    gx_EventHandler::ShakeEvent shake;
    gx_EventHandler::EffectChangeEvent effectChange;
    gx_EventHandler::PickUpGunEvent pickUpGun;
    gx_EventHandler::IntEvent changeWeapon;
    gx_EventHandler::RemoteActorEvent remoteActors;
};

// Looks the lists up again on each call instead of keeping a static reference, so two clients in
// one process don't hear each other's events.
EventHandlerEvents& Events() {
    return Runtime::Get().Service<EventHandlerEvents>();
}

}  // namespace

// Returns a reference, as the other accessors do: callers must bind it with & or use it directly,
// since a listener added to a copy would never be raised.
gx_EventHandler::FallEvent& gx_EventHandler::OnFall() {
    return Events().fall;
}
gx_EventHandler::KillFeedEvent& gx_EventHandler::OnKillFeed() {
    return Events().killFeed;
}
gx_EventHandler::IntEvent& gx_EventHandler::OnPickUp() {
    return Events().pickUp;
}
gx_EventHandler::KitAirEvent_& gx_EventHandler::OnKitAir() {
    return Events().kitAir;
}
gx_EventHandler::KitAmmoEvent& gx_EventHandler::OnKitAmmo() {
    return Events().kitAmmo;
}
gx_EventHandler::KillEvent_& gx_EventHandler::OnKill() {
    return Events().kill;
}
gx_EventHandler::SignalEvent& gx_EventHandler::OnRoundEnd() {
    return Events().roundEnd;
}
gx_EventHandler::SignalEvent& gx_EventHandler::OnSmallImpact() {
    return Events().smallImpact;
}
gx_EventHandler::DamageEvent& gx_EventHandler::OnDamage() {
    return Events().damage;
}
gx_EventHandler::SignalEvent& gx_EventHandler::OnLocalPlayerDeath() {
    return Events().localDeath;
}
gx_EventHandler::SignalEvent& gx_EventHandler::OnLocalPlayerSpawn() {
    return Events().localSpawn;
}
gx_EventHandler::ShakeEvent& gx_EventHandler::OnLocalPlayerShake() {
    return Events().shake;
}
gx_EventHandler::EffectChangeEvent& gx_EventHandler::OnEffectChange() {
    return Events().effectChange;
}
gx_EventHandler::PickUpGunEvent& gx_EventHandler::OnPickUpGun() {
    return Events().pickUpGun;
}
gx_EventHandler::IntEvent& gx_EventHandler::OnChangeWeapon() {
    return Events().changeWeapon;
}
gx_EventHandler::RemoteActorEvent& gx_EventHandler::RemoteActorsChange() {
    return Events().remoteActors;
}

void gx_EventHandler::EventFall(float m_amount) {
    OnFall().Raise(m_amount);
}
// The four strings have one type, so a swapped argument compiles; listeners receive them in
// exactly this order, followed by gid and hs.
void gx_EventHandler::KillEvent(const std::string& kl, const std::string& kd, const std::string& hw,
                                const std::string& t_team, int gid, int hs) {
    OnKillFeed().Raise(kl, kd, hw, t_team, gid, hs);
}
void gx_EventHandler::PickUpEvent(int t_amount) {
    OnPickUp().Raise(t_amount);
}
void gx_EventHandler::KitAirEvent(Vector3 t_position, int type) {
    OnKitAir().Raise(t_position, type);
}
// Raises OnKitAmmo. Despite its name this is a raise method, not an accessor to subscribe through.
void gx_EventHandler::OnAmmo(int bullets, int clips, int projectiles) {
    OnKitAmmo().Raise(bullets, clips, projectiles);
}
void gx_EventHandler::OnKillEvent(const LocalKillInfo& localKill) {
    OnKill().Raise(localKill);
}
void gx_EventHandler::OnRoundEndEvent() {
    OnRoundEnd().Raise();
}
void gx_EventHandler::OnSmallImpactEvent() {
    OnSmallImpact().Raise();
}
void gx_EventHandler::eDamage(const DamageData& e) {
    OnDamage().Raise(e);
}
void gx_EventHandler::PlayerLocalDeathEvent() {
    OnLocalPlayerDeath().Raise();
}
void gx_EventHandler::PlayerLocalSpawnEvent() {
    OnLocalPlayerSpawn().Raise();
}
void gx_EventHandler::PlayerLocalShakeEvent(float amount, float duration, float intense, bool aim) {
    OnLocalPlayerShake().Raise(amount, duration, intense, aim);
}
void gx_EventHandler::SetEffectChange(bool chrab, bool anti, bool bloom, bool ssao, bool motionb) {
    OnEffectChange().Raise(chrab, anti, bloom, ssao, motionb);
}
void gx_EventHandler::ePickUpGun(const gx_OnPickUpInfo& e) {
    OnPickUpGun().Raise(e);
}
void gx_EventHandler::ChangeWeaponEvent(int GunID) {
    OnChangeWeapon().Raise(GunID);
}
// The two flags are both bool: spawning comes first, then isRealPlayer, and listeners must take
// them in that order.
void gx_EventHandler::OnRemoteActorChange(Ref<Transform> actor, bool spawning, bool isRealPlayer) {
    RemoteActorsChange().Raise(actor, spawning, isRealPlayer);
}

// Must name each member of EventHandlerEvents. A list added there but left out here would keep the
// callbacks of inactive components, and those usually capture the component's pointer.
void gx_EventHandler::RemoveOwner(const Component* owner) {
    EventHandlerEvents& e = Events();
    e.fall.RemoveOwner(owner);
    e.killFeed.RemoveOwner(owner);
    e.pickUp.RemoveOwner(owner);
    e.kitAir.RemoveOwner(owner);
    e.kitAmmo.RemoveOwner(owner);
    e.kill.RemoveOwner(owner);
    e.roundEnd.RemoveOwner(owner);
    e.smallImpact.RemoveOwner(owner);
    e.damage.RemoveOwner(owner);
    e.localDeath.RemoveOwner(owner);
    e.localSpawn.RemoveOwner(owner);
    e.shake.RemoveOwner(owner);
    e.effectChange.RemoveOwner(owner);
    e.pickUpGun.RemoveOwner(owner);
    e.changeWeapon.RemoveOwner(owner);
    e.remoteActors.RemoveOwner(owner);
}

}  // namespace kora
