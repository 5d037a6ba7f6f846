#pragma once
// The local event bus of one client. Nothing here travels over the network. Components subscribe when they
// become active and unsubscribe when they become inactive (RemoveOwner removes all of one component):
//
//   void OnEnable() override { gx_EventHandler::OnRoundEnd().Add(this, [this] { OnRoundFinish(); }); }
//   void OnDisable() override { gx_EventHandler::RemoveOwner(this); }

#include <string>

#include "core/local_kill_info.h"
#include "core/multicast_event.h"
#include "core/pick_up_info.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

struct DamageData;  // defined with the player's damage handling
class Transform;

class gx_EventHandler {
  public:
    using FallEvent = MulticastEvent<float>;
    using KillFeedEvent = MulticastEvent<std::string, std::string, std::string, std::string, int, int>;
    using IntEvent = MulticastEvent<int>;
    using KitAirEvent_ = MulticastEvent<Vector3, int>;
    using KitAmmoEvent = MulticastEvent<int, int, int>;
    using KillEvent_ = MulticastEvent<LocalKillInfo>;
    using SignalEvent = MulticastEvent<>;
    using DamageEvent = MulticastEvent<DamageData>;
    using ShakeEvent = MulticastEvent<float, float, float, bool>;
    using EffectChangeEvent = MulticastEvent<bool, bool, bool, bool, bool>;
    using PickUpGunEvent = MulticastEvent<gx_OnPickUpInfo>;
    using RemoteActorEvent = MulticastEvent<Ref<Transform>, bool, bool>;

    // The events (this runtime's).
    static FallEvent& OnFall();
    static KillFeedEvent& OnKillFeed();
    static IntEvent& OnPickUp();
    static KitAirEvent_& OnKitAir();
    static KitAmmoEvent& OnKitAmmo();
    static KillEvent_& OnKill();
    static SignalEvent& OnRoundEnd();
    static SignalEvent& OnSmallImpact();
    static DamageEvent& OnDamage();
    static SignalEvent& OnLocalPlayerDeath();
    static SignalEvent& OnLocalPlayerSpawn();
    static ShakeEvent& OnLocalPlayerShake();
    static EffectChangeEvent& OnEffectChange();
    static PickUpGunEvent& OnPickUpGun();
    static IntEvent& OnChangeWeapon();
    static RemoteActorEvent& RemoteActorsChange();

    // Raise operations: call every listener in order; nothing happens without listeners.
    static void EventFall(float m_amount);
    static void KillEvent(const std::string& kl, const std::string& kd, const std::string& hw,
                          const std::string& t_team, int gid, int hs);
    static void PickUpEvent(int t_amount);
    static void KitAirEvent(Vector3 t_position, int type);
    static void OnAmmo(int bullets, int clips, int projectiles);
    static void OnKillEvent(const LocalKillInfo& localKill);
    static void OnRoundEndEvent();
    static void OnSmallImpactEvent();
    static void eDamage(const DamageData& e);
    static void PlayerLocalDeathEvent();
    static void PlayerLocalSpawnEvent();
    static void PlayerLocalShakeEvent(float amount, float duration, float intense, bool aim);
    static void SetEffectChange(bool chrab, bool anti, bool bloom, bool ssao, bool motionb);
    static void ePickUpGun(const gx_OnPickUpInfo& e);
    static void ChangeWeaponEvent(int GunID);
    static void OnRemoteActorChange(Ref<Transform> actor, bool spawning, bool isRealPlayer);

    // Removes every listener of `owner` from every event.
    static void RemoveOwner(const Component* owner);
};

}  // namespace kora
