#pragma once
// One third-person weapon model of a player body. On the other clients' copies it replays the owner's shots:
// muzzle flash, fire sound and a pooled bullet flying to the reported hit point, which deals no damage; a
// launcher throws a visual projectile. It mirrors the first-person gun `LocalGun` of the same template.
#include <string>

#include "core/gun_info.h"
#include "core/managed_behaviour.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/ref.h"
#include "weapons/bullet_data.h"

namespace kora {

class AudioSource;
class Material;
class ParticleSystem;
class gx_Gun;
class gx_PlayerSync;

class gx_NetworkGun : public gx_NetworkHelper {
  public:
    Ref<gx_Gun> LocalGun;
    TemplateRef Bullet;  // grenade or rocket template of a launcher
    Ref<ParticleSystem> MuzzleFlash;
    Ref<GameObject> DesactiveOnOffAmmo;  // shown only while the launcher holds ammunition
    Ref<Transform> LeftHandPosition;
    Ref<AudioSource> Source;
    int WeaponID = -1;  // -1: LocalGun's GunID, taken on first use
    BulletData m_BulletData;
    Vector3 bulletPosition;
    Quaternion bulletRotation;
    int Shots = 0;  // shots replayed, for tests and logs

    int GetWeaponID();
    // The catalogue entry of GetWeaponID; entry 0 (with an error) for a model without LocalGun.
    const gx_GunInfo& Info();
    gx_PlayerSync* PlayerSync();

    void SetUpType();
    void Fire(Vector3 hitPoint);
    void GrenadeFire(float s, Vector3 position, Quaternion rotation, Vector3 angular);
    void KnifeFire();
    void DesactiveGrenade(bool active, Material* mat = nullptr);

    void Awake() override;

  private:
    void PlayFireSound();

    Ref<gx_PlayerSync> sync_;
    bool warned_ = false;
};

}  // namespace kora
