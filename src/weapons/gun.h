#pragma once
// One first-person weapon of the local player. The gun manager enables exactly one at a time. The gun reads
// the touch controls (or auto-fire), lets shots leave by its type and fire rate, counts its magazine and
// reserve, reloads, spreads and kicks, aims and zooms. Shots are pooled bullets (grenades are templates); a
// knife strikes by its own ray. Remote copies of a player never carry guns.
#include <string>

#include "core/match_types.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/media/camera.h"
#include "weapons/bullet_data.h"
#include "weapons/gun_base.h"

namespace kora {

class gx_AutoWeaponFire;
class gx_DelaySmooth;
class gx_FirstPersonController;
class gx_GunManager;
class gx_Recoil;
class gx_SyncWeapon;
class gx_UCrosshair;
class gx_WeaponAnimation;

enum class PlayerFPState : int32_t {
    Idle = 0,
    Firing = 1,
    Reloading = 2,
    Aiming = 3,
    Running = 4,
    FireAiming = 9
};

class gx_Gun : public gx_GunBase {
  public:
    GX_MANAGED_TICKS(gx_Gun)

    static constexpr float kAimPointDistance = 100;
    static constexpr float kMuzzleMinDistance = 5;

    // Ammunition. With `Bullets`, numberOfClips becomes a count of spare rounds at initialisation.
    int bulletsPerClip = 50;
    int numberOfClips = 5;
    int maxNumberOfClips = 10;
    bool AutoReload = true;
    bool SplitReloadAnimation = false;
    bool SoundReloadByAnim = false;
    AmmunitionType AmmoType = AmmunitionType::Bullets;
    // Fire modes. `Type` is this gun's own mode (set from the catalogue at set-up); the fire-mode key changes
    // only this gun, never the catalogue entry.
    GunType Type = GunType::Machinegun;
    bool CanAuto = true, CanSemi = true, CanSingle = true;
    int pelletsPerShot = 10;
    int roundsPerBurst = 3;
    float lagBetweenShots = 0.5f;
    float delayForSecondFireSound = 0.45f;
    float DelayFire = 0.85f;
    int impactForce = 50;
    float bulletSpeed = 200;
    std::string BulletName = "bullet";
    std::string FireSound;  // clip the other clients' copies play for each shot
    TemplateRef grenade;
    // Spread.
    float baseSpread = 1.0f, maxSpread = 4.0f, spreadPerSecond = 0.2f, decreaseSpreadPerSec = 0.5f;
    float spread = 0;
    // Recoil and aim.
    float RecoilAmount = 5, RecoilSpeed = 2;
    Vector3 AimPosition;
    bool useSmooth = true;
    float AimSmooth = 10;
    float AimFog = 50;
    float AimSwayAmount = 0.01f;
    float ShakeIntense = 0.03f;
    float CrossHairScale = 8;
    Ref<Transform> muzzlePoint;
    Ref<Camera> PlayerCamera;  // from the player settings when not set

    // Runtime state.
    float nextFireTime = 0;
    bool isReloading = false, inReloadMode = false, CanFire = false, CanAim = false, m_enable = true;
    bool grenadeFired = false, alreadyKnife = false, isBursting = false;
    Vector3 DefaultPos, CurrentPos;
    float DefaultFog = 60, CurrentFog = 60;
    float DefaultSpreat = 1, DefaultMaxSpread = 4;
    PlayerFPState FPState = PlayerFPState::Idle;
    BulletData BulletSettings;
    Vector3 firePosition;
    Quaternion fireRotation;
    bool BlockAimFoV = false;
    int Shots = 0;  // bullets and projectiles sent, for logs and tests

    // Once per gun; the gun manager calls it for the loadout before the gun is first enabled.
    void Initialise();
    void Setup(bool initial);

    void OnFire();
    void OnReload();
    void Reload(float delay);
    void CancelFiring() { isFiring = false; }
    void CancelReloading();
    void DisableWeapon(bool isFastKill);
    void FastKnifeFire(std::function<void()> callback);
    void FastGrenadeFire(std::function<void()> callback);
    void SetToAim();
    void OnPickUpAmmo(int bullets, int t_clips, int projectiles);
    void OnRoundEnd() { m_enable = false; }
    void AddBullet(int n);
    void FinishReload();
    // Cycles the fire mode among the allowed ones (the "b" key).
    void ChangeFireMode();
    // The point the shot aims at; sets firePosition and fireRotation.
    Vector3 AimPoint();
    const char* FireTypeText() const;

    bool m_CanFire() const;
    bool m_CamAim() const;
    bool m_CanReload() const;
    bool FireWhileRun() const;
    bool FireRatePassed() const;
    float BaseSpread() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void ReadInput();
    void AutoFire();
    void FireByType(bool tap);
    void MachineGun(bool single);
    void SniperShot();
    void ShotgunShot();
    Sequence Burst();
    float KnifeFire(bool quick);
    void GrenadeFire(bool fast);
    Sequence ThrowGrenade(bool fast, bool useDelay);
    // The shot's parameters from this gun, for a bullet or a projectile.
    void FillBulletSettings();
    void FireOneBullet();
    void FireOneProjectile(Vector3 angular);
    void Kick();
    void AfterShot();
    void UpdateAim();
    void UpdateSpread();
    void RefreshHud();
    Sequence DrawComplete(float after);
    Sequence ReloadSequence(float waitTime);
    Sequence KnifeReset();
    Sequence FastKnife(std::function<void()> callback);
    Sequence FastGrenade(std::function<void()> callback);
    bool DueShot();
    bool Running() const;
    bool Crouching() const;
    Camera* Cam();
    gx_WeaponAnimation* Animation();
    gx_GunManager* Manager();
    // What the other clients see of this gun's shots (nothing without a player sync).
    gx_SyncWeapon* Sync();

    bool initialised_ = false;
    bool reloadRunning_ = false;
    bool warnedNoCamera_ = false;
    bool drawn_ = false;
    Ref<gx_AutoWeaponFire> autoFire_;
    Ref<gx_Recoil> recoil_;
    Ref<gx_DelaySmooth> sway_;
    Ref<gx_FirstPersonController> controller_;
    Ref<gx_WeaponAnimation> animation_;
    Ref<gx_GunManager> manager_;
    Ref<gx_SyncWeapon> sync_;
    bool syncLooked_ = false;
    float defaultSwaySmooth_ = 0;
    SequenceHandle reload_;
};

}  // namespace kora
