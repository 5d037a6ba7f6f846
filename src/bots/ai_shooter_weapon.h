#pragma once
// A bot's weapon: picks one of its entries at start (the master draws, every copy shows it), fires pooled
// bullets in bursts with pauses, reloads, and sometimes throws a grenade on a computed lob. Real shots and
// throws leave only from the master's copy; the others play harmless copies ("RpcFire", "RpcReload",
// "FireGrenadeRPC"), taken from the master alone.
#include <string>
#include <vector>

#include "bots/ai_weapon.h"
#include "core/network_helper.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/net/message_info.h"
#include "platform/net/player.h"
#include "weapons/bullet_data.h"

namespace kora {

class gx_AIShooterAgent;
class gx_ObjectPooling;
enum class FireReason : int32_t;

class gx_AIShooterWeapon : public gx_NetworkHelper {
  public:
    int Grenades = 3;
    float GrenadeSpeed = 50;
    std::vector<AIWeapon> m_AIWeapons;
    std::string Grenade;  // template of the thrown grenade
    Ref<Transform> GrenadeFirePoint;
    Ref<AudioSource> FireSource;
    int bullets = 0;
    bool canFire = true;
    float attackTime = 0;
    int FollowingShoots = 0;
    bool isFiring = false;
    Ref<gx_AIShooterAgent> AI;
    Ref<Animator> Anim;
    Ref<GameObject> bullet;
    Ref<gx_ObjectPooling> Pooling;
    int WeaponID = -1;
    BulletData m_BulletData;
    // Shots that left this copy, and the harmless copies it showed.
    int ShotsFired = 0;
    int CopiesShown = 0;

    const AIWeapon* Weapon() const;
    Transform& FirePoint() const;
    void Fire(FireReason reason);
    // The launch velocity of a grenade that lands at `target` (the high lob at speed 15), or a flat throw.
    Vector3 GetVelocity(Vector3 target) const;
    static Vector3 LobVelocity(Vector3 from, Vector3 target, Vector3 gravity);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void SyncAIWeapon(int index, const net::MessageInfo& info);
    void RpcFire(Vector3 muzzle, Vector3 aim, const net::MessageInfo& info);
    void RpcReload(const net::MessageInfo& info);
    void FireGrenadeRPC(Vector3 velocity, Vector3 forward, const net::MessageInfo& info);

  private:
    void ChooseWeapon(int index);
    void OnPlayerEntered(net::Player player);
    void Reload(bool local);
    void ThrowGrenade(bool local, Vector3 velocity, Vector3 forward);
    bool decides() const;
    bool subscribed_ = false;
};

}  // namespace kora
