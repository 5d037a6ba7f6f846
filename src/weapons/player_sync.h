#pragma once
// The body synchroniser of a player object, observed by its view. The owner streams, ten times a second,
// the body's position and rotation, the head target, the movement state, grounded, the held weapon, the
// first-person action state and the body velocity; every other client reads them in that order and smooths
// its copy: the position follows the samples at the owner's own speed (the streamed velocity feeds the
// smoother), the rotation interpolates, a gap beyond the teleport distance jumps. The owner also sends the
// shots ("FireSync", "FireGrenadeRpc"), the launcher's ammunition ("SyncOffAmmoGrenade") and the weapon
// block ("RPCSetWBlocked", again whenever a player enters); copies take them only from the owner.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "core/match_types.h"
#include "platform/engine/ref.h"
#include "platform/net/observed.h"
#include "platform/net/smoother.h"
#include "weapons/gun.h"
#include "weapons/smoothing_model.h"

namespace kora {

class CharacterController;
class Material;
class gx_DrawName;
class gx_FirstPersonController;
class gx_GunManager;
class gx_NetworkGun;
class gx_PlayerAnimations;
class gx_PlayerDamageManager;

class gx_PlayerSync : public gx_ManagedBehaviour, public net::IObserved {
  public:
    GX_MANAGED_TICKS(gx_PlayerSync)

    static constexpr float kCatchUp = 1.5f;  // the copy's speed limit, in owner speeds

    Team RemoteTeam = Team::None;
    PlayerFPState FPState = PlayerFPState::Idle;
    Ref<Transform> HeatTarget;
    float SmoothingDelay = 8;
    std::vector<Ref<gx_NetworkGun>> NetworkGuns;
    Ref<Transform> m_NetGunsRoot;
    gx_SmoothingModel m_PositionModel;
    gx_SmoothingModel m_RotationModel{true, net::SmoothingMode::Lerp, 360, 15, 5};
    net::PositionSmoother m_PositionControl;
    net::RotationSmoother m_RotationControl;
    bool m_ReceivedNetworkUpdate = false;
    Ref<gx_GunManager> GManager;
    Ref<gx_PlayerAnimations> m_PlayerAnimation;
    Ref<Material> InvicibleMat;
    Ref<gx_FirstPersonController> Controller;
    Ref<gx_NetworkGun> CurrenGun;
    Ref<gx_PlayerDamageManager> PDM;
    Ref<gx_DrawName> DrawName;
    bool FrienlyFire = false;
    bool SendInfo = false;
    bool isFriend = false;
    Ref<CharacterController> m_CController;
    bool isWeaponBlocked = false;
    Vector3 HeadPos;
    Quaternion HeadRot;
    int m_state = 0;
    bool m_grounded = true;
    std::string RemotePlayerName;
    int CurNetGun = -1;
    Vector3 velocity;

    // The third-person weapons' parent; with DropGunOnDeath off it first shows the held weapon, so the body
    // keeps it through the death sequence.
    Transform* NetGunsRoot();
    void CurrentTPVGun(bool local);
    // Remote copies only smooth and take calls; the owner writes.
    bool isOwner() const;
    // The owner's action state, from the held gun and the body: what the copies animate.
    PlayerFPState CurrentFPState() const;

    // Sent by the owner through gx_SyncWeapon.
    void IsFire(GunType type, Vector3 hitPosition);
    void IsFireGrenade(float spread, Vector3 position, Quaternion rotation, Vector3 angular);
    void SetActiveGrenade(bool active);
    void SetWeaponBlocked(bool blocked);

    // Remote calls (others; taken only from the view's owner).
    void FireSync(int m_type, Vector3 hitPosition, const net::MessageInfo& info);
    void FireGrenadeRpc(float m_spread, Vector3 pos, Quaternion rot, Vector3 angular,
                        const net::MessageInfo& info);
    void SyncOffAmmoGrenade(bool active, const net::MessageInfo& info);
    void RPCSetWBlocked(bool isBlocked, const net::MessageInfo& info);

    void OnSerializeView(net::NetStream& stream, const net::MessageInfo& info) override;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void SlowLoop();
    void TeamRelation();
    void OnPlayerEntered();

    bool remote_ = false;
    bool roundEnded_ = false;
    float lastSpeed_ = 0;     // the owner's last walking speed
    int ignoredForView_ = 0;  // the local player object whose capsule the teammate's hit boxes ignore
};

}  // namespace kora
