/*
 * Runs a held weapon from input to shot, ammunition count and view. Each frame OnUpdate reads the
 * input, then moves the aim, then the spread, while taps arrive separately through OnFire; both
 * ways lead to a shot method chosen by Type. Automatic, single, burst and knife attacks share one
 * clock, nextFireTime, which DueShot prepares and each attack advances. Bursts, throws, draws and
 * reloads are sequences that wait between steps, so flags such as CanFire, isReloading and
 * reloadRunning_ keep them from overlapping. Whatever stops a sequence midway must also reset the
 * flags it would have cleared.
 */
#include "weapons/gun.h"

#include <algorithm>
#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/object_pooling.h"
#include "match/game_manager.h"
#include "match/player_ui_bank.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/resources.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/auto_weapon_fire.h"
#include "player/body_part.h"
#include "player/crosshair.h"
#include "player/delay_smooth.h"
#include "player/first_person_controller.h"
#include "player/player_settings.h"
#include "player/touch_helper.h"
#include "weapons/bot_damage_target.h"
#include "weapons/bullet.h"
#include "weapons/gun_manager.h"
#include "weapons/projectile.h"
#include "weapons/recoil.h"
#include "weapons/sync_weapon.h"
#include "weapons/weapon_animation.h"

namespace kora {

// AmmoType and Type are not listed because they are not set per gun: Initialise takes the first
// from the game data and Setup the second from the weapon catalogue.
KORA_COMPONENT(gx_Gun) {
    d.Field("GunID", &gx_Gun::GunID);
    d.Field("bulletsPerClip", &gx_Gun::bulletsPerClip);
    d.Field("numberOfClips", &gx_Gun::numberOfClips);
    d.Field("maxNumberOfClips", &gx_Gun::maxNumberOfClips);
    d.Field("AutoReload", &gx_Gun::AutoReload);
    d.Field("SplitReloadAnimation", &gx_Gun::SplitReloadAnimation);
    d.Field("SoundReloadByAnim", &gx_Gun::SoundReloadByAnim);
    d.Field("FireSound", &gx_Gun::FireSound);
    d.Field("CanAuto", &gx_Gun::CanAuto);
    d.Field("CanSemi", &gx_Gun::CanSemi);
    d.Field("CanSingle", &gx_Gun::CanSingle);
    d.Field("pelletsPerShot", &gx_Gun::pelletsPerShot);
    d.Field("roundsPerBurst", &gx_Gun::roundsPerBurst);
    d.Field("lagBetweenShots", &gx_Gun::lagBetweenShots);
    d.Field("delayForSecondFireSound", &gx_Gun::delayForSecondFireSound);
    d.Field("DelayFire", &gx_Gun::DelayFire);
    d.Field("impactForce", &gx_Gun::impactForce);
    d.Field("bulletSpeed", &gx_Gun::bulletSpeed);
    d.Field("BulletName", &gx_Gun::BulletName);
    d.Field("grenade", &gx_Gun::grenade);
    d.Field("baseSpread", &gx_Gun::baseSpread);
    d.Field("maxSpread", &gx_Gun::maxSpread);
    d.Field("spreadPerSecond", &gx_Gun::spreadPerSecond);
    d.Field("decreaseSpreadPerSec", &gx_Gun::decreaseSpreadPerSec);
    d.Field("RecoilAmount", &gx_Gun::RecoilAmount);
    d.Field("RecoilSpeed", &gx_Gun::RecoilSpeed);
    d.Field("AimPosition", &gx_Gun::AimPosition);
    d.Field("useSmooth", &gx_Gun::useSmooth);
    d.Field("AimSmooth", &gx_Gun::AimSmooth);
    d.Field("AimFog", &gx_Gun::AimFog);
    d.Field("AimSwayAmount", &gx_Gun::AimSwayAmount);
    d.Field("ShakeIntense", &gx_Gun::ShakeIntense);
    d.Field("CrossHairScale", &gx_Gun::CrossHairScale);
    d.Field("muzzlePoint", &gx_Gun::muzzlePoint);
    d.Field("PlayerCamera", &gx_Gun::PlayerCamera);
}

void gx_Gun::Awake() {
    gx_ManagedBehaviour::Awake();
    Initialise();
}

// Reached from Awake, OnEnable and the gun manager, whichever comes first. The guard matters
// because a second run would take already changed values as defaults and multiply the reserve
// again.
void gx_Gun::Initialise() {
    if (initialised_) return;
    initialised_ = true;
    Transform& root = transform().root();
    autoFire_ = root.gameObject().GetComponentInChildren<gx_AutoWeaponFire>(true);
    recoil_ = root.gameObject().GetComponentInChildren<gx_Recoil>(true);
    sway_ = root.gameObject().GetComponentInChildren<gx_DelaySmooth>(true);
    controller_ = root.gameObject().GetComponent<gx_FirstPersonController>();
    // UpdateAim overwrites baseSpread and maxSpread every frame, so the configured values are kept
    // here as the source it computes from.
    DefaultSpreat = baseSpread;
    DefaultMaxSpread = maxSpread;
    // Must come before Setup, which decides by AmmoType whether the reserve is counted in clips or
    // rounds.
    if (gx_GameData* data = gx_GameData::Instance()) AmmoType = data->AmmoType;
    if (gx_UCrosshair* cross = gx_UCrosshair::Instance()) cross->Block = false;
    Setup(false);
}

void gx_Gun::Setup(bool initial) {
    bulletsLeft = bulletsPerClip;
    // The hip position and field of view are read from the scene, so this must run before any
    // aiming has moved them. Without a camera DefaultFog keeps its initial 60.
    DefaultPos = transform().localPosition();
    if (Camera* cam = Cam()) DefaultFog = cam->fieldOfView;
    CurrentFog = DefaultFog;
    CurrentPos = DefaultPos;
    if (!initial) {
        if (gx_DelaySmooth* sway = sway_.get()) defaultSwaySmooth_ = sway->Smoothness;
        // 5 clips of 50 become 250 spare rounds. Passing initial as true skips this, so a repeated
        // set-up does not multiply the reserve.
        if (AmmoType == AmmunitionType::Bullets) numberOfClips = bulletsPerClip * numberOfClips;
    }
    CanAim = true;
    // An id outside the catalogue only logs an error: Info and Type then keep the values they had.
    if (gx_GameData* data = gx_GameData::Instance();
        data != nullptr && GunID >= 0 && GunID < static_cast<int>(data->AllWeapons.size())) {
        Info = data->AllWeapons[static_cast<size_t>(GunID)];
        Type = Info.Type;
    } else {
        Debug::LogError(Format("Gun: {0} is not in the weapon catalogue.", GunID));
    }
}

void gx_Gun::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    Initialise();
    // Firing stays closed until DrawComplete opens it, after the length of the draw animation or
    // at once when there is no animation.
    CanFire = false;
    drawn_ = false;
    RefreshHud();
    gx_WeaponAnimation* anim = Animation();
    StartSequence(DrawComplete(anim != nullptr ? anim->DrawWeapon() : 0));
    // The handlers are registered with this gun as owner, which lets OnDisable remove them
    // together. A holstered gun must not hear them, or a single tap would reach more than one gun.
    gx_EventHandler::OnKitAmmo().Add(this, [this](int b, int c, int p) { OnPickUpAmmo(b, c, p); });
    gx_EventHandler::OnRoundEnd().Add(this, [this] { OnRoundEnd(); });
    gx_TouchHelper::OnFireClick().Add(this, [this] { OnFire(); });
    gx_TouchHelper::OnReload().Add(this, [this] { OnReload(); });
    if (gx_UCrosshair* cross = gx_UCrosshair::Instance()) {
        const int shape = Type == GunType::Shotgun   ? 2
                          : Type == GunType::Knife   ? 1
                          : Type == GunType::Grenade ? 3
                                                     : 0;
        cross->Change(shape);
    }
}

void gx_Gun::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_EventHandler::OnKitAmmo().RemoveOwner(this);
    gx_EventHandler::OnRoundEnd().RemoveOwner(this);
    gx_TouchHelper::OnFireClick().RemoveOwner(this);
    gx_TouchHelper::OnReload().RemoveOwner(this);
    isAimed = false;
    isFiring = false;
    // The camera outlives the gun's turn in hand, so a zoom left on it would carry over to the
    // next weapon.
    if (Camera* cam = Cam()) cam->fieldOfView = DefaultFog;
    // The engine stops the sequences of a disabled component; an unfinished reload resumes at the next draw.
    if (isReloading) inReloadMode = true;
    isReloading = false;
    reloadRunning_ = false;
    isBursting = false;
}

Sequence gx_Gun::DrawComplete(float after) {
    if (after > 0) co_await WaitForSeconds(after);
    CanAim = CanFire = true;
    drawn_ = true;
    // inReloadMode means a reload was cut off when the gun was put away. It is taken up again only
    // after the draw, and the reload closes CanFire again by itself.
    if (inReloadMode) Reload(0.2f);
}

// The order matters: ReadInput settles isAimed and isFiring, UpdateAim derives the spread limits
// from isAimed, and UpdateSpread moves the spread within those limits. After the round end
// m_enable is false and all three stop.
void gx_Gun::OnUpdate() {
    if (!m_enable) return;
    ReadInput();
    UpdateAim();
    UpdateSpread();
}

// --- input and dispatch ---

void gx_Gun::ReadInput() {
    gx_GameData* data = gx_GameData::Instance();
    // Leaving here keeps typed letters in the chat from reaching the R and B keys below.
    if (data != nullptr && data->isChating) return;
    gx_TouchHelper* touch = gx_TouchHelper::Instance();
    const bool fireDown = touch != nullptr && touch->FireDown;
    const bool autoWeapon = data != nullptr && data->AutoWeaponFire && autoFire_.get() != nullptr;
    // Without the player camera there is no aim point: nothing but a grenade can leave.
    const bool aims = Type == GunType::Grenade || Cam() != nullptr;
    if (autoWeapon) {
        if (aims) AutoFire();
    } else if (aims && Type == GunType::Machinegun && fireDown && m_CanFire()) {
        MachineGun(false);
    }
    if (Type != GunType::Knife && Type != GunType::Grenade) {
        // Aim is worked out anew each frame, so starting to run or to reload ends it without a
        // separate event. Knife and grenade never aim.
        isAimed = touch != nullptr && touch->isAim && m_CamAim();
        if (gx_UCrosshair* cross = gx_UCrosshair::Instance()) cross->OnAim(isAimed);
    }
    if (Input::GetKeyDown(KeyCode::R) && m_CanReload()) Reload(0.2f);
    if ((Type == GunType::Machinegun || Type == GunType::Burst || Type == GunType::Pistol) &&
        Input::GetKeyDown(KeyCode::B))
        ChangeFireMode();
    // Knife and grenade are left out because their attacks set isFiring themselves, and auto-fire
    // has already set it in AutoFire; writing it here would wipe their value.
    if (Type != GunType::Knife && Type != GunType::Grenade && !autoWeapon) isFiring = fireDown && m_CanFire();
}

void gx_Gun::OnFire() {
    if (!m_enable) return;
    // A sniper or shotgun with a round already loaded may break off its reload to shoot. The tap
    // still has to pass m_CanFire below, so it fires only if the cancel has reopened the gun by
    // then.
    if (isReloading && (Type == GunType::Sniper || Type == GunType::Shotgun) && bulletsLeft >= 1)
        CancelReloading();
    if (!m_CanFire() || (Type != GunType::Grenade && Cam() == nullptr)) return;
    FireByType(true);
}

// The auto-fire component decides when to shoot, and isFiring follows it even if the gun cannot
// fire at that moment. Grenades are never thrown this way, and a knife waits until KnifeReset
// clears alreadyKnife.
void gx_Gun::AutoFire() {
    gx_AutoWeaponFire* a = autoFire_.get();
    isFiring = a != nullptr && a->Fire();
    if (!isFiring || !m_CanFire()) return;
    if (Type == GunType::Grenade) return;
    if (Type == GunType::Knife && alreadyKnife) return;
    if (Type == GunType::Machinegun) {
        MachineGun(false);
        return;
    }
    FireByType(false);
}

void gx_Gun::FireByType(bool tap) {
    switch (Type) {
        case GunType::Shotgun:
            ShotgunShot();
            return;
        case GunType::Machinegun:
            return;  // held fire does it
        case GunType::Sniper:
            SniperShot();
            return;
        case GunType::Pistol:
            // A tap passes true, which limits MachineGun to one round however long the frame was.
            // Auto-fire passes false, so rounds that fell due within a slow frame are caught up.
            MachineGun(tap);
            return;
        case GunType::Burst:
            // A burst lasts several frames, so a second tap during it must not start another one
            // beside it.
            if (!isBursting) StartSequence(Burst());
            return;
        case GunType::Grenade:
            if (!grenadeFired) GrenadeFire(false);
            return;
        case GunType::Knife:
            KnifeFire(false);
            return;
    }
    Debug::LogWarning("Unknown gun type");
}

// --- gates ---

bool gx_Gun::Running() const {
    const gx_FirstPersonController* c = controller_.get();
    return c != nullptr && c->State == PlayerState::Running;
}

bool gx_Gun::Crouching() const {
    const gx_UCrosshair* cross = gx_UCrosshair::Instance();
    return cross != nullptr && cross->isCrouch;
}

// Running blocks fire unless the game data allows it. Without game data, or without a controller
// to report running, the stricter or the plain answer follows: no data means no fire on the run,
// no controller counts as not running.
bool gx_Gun::FireWhileRun() const {
    const gx_GameData* data = gx_GameData::Instance();
    return (data != nullptr && data->CanFireWhileRunning) || !Running();
}

// The knife passes this gate too. It never uses up a round, so its bulletsPerClip must be at least
// 1 or it could not strike.
bool gx_Gun::m_CanFire() const {
    return bulletsLeft >= 1 && CanFire && !isReloading && FireWhileRun();
}

bool gx_Gun::m_CamAim() const {
    return CanAim && !Running();
}

bool gx_Gun::m_CanReload() const {
    bool can = bulletsLeft < bulletsPerClip && numberOfClips >= 1 && !Running() && !isReloading;
    if (Type == GunType::Knife) can = can && nextFireTime >= Time::time();
    return can;
}

bool gx_Gun::FireRatePassed() const {
    return Time::time() - nextFireTime > Info.FireRate;
}

float gx_Gun::BaseSpread() const {
    return Crouching() ? baseSpread * 0.5f : baseSpread;
}

// The fire-rate rule: after a pause the first shot is due at once; then one shot per FireRate, several in
// one frame when the rate is shorter than a frame. Each shot adds FireRate to nextFireTime.
bool gx_Gun::DueShot() {
    const float t = Time::time();
    // With FireRate 0.1, nextFireTime 4.0, time 5.0 and a frame of 0.02, the old time is stale and
    // becomes 4.98. One shot is due, it moves the clock to 5.08, and the idle second is not paid
    // back as ten shots.
    if (t - Info.FireRate > nextFireTime) nextFireTime = t - Time::deltaTime();
    return nextFireTime < t;
}

// --- shots ---

void gx_Gun::MachineGun(bool single) {
    if (!DueShot()) return;
    // With FireRate 0.02, nextFireTime 4.96 and time 5.01, three rounds leave in this frame and
    // the clock ends at 5.02. An empty magazine ends the loop early.
    while (nextFireTime < Time::time() && bulletsLeft >= 1) {
        FireOneBullet();
        if (gx_WeaponAnimation* anim = Animation()) isAimed ? anim->AimFire() : anim->Fire();
        --bulletsLeft;
        RefreshHud();
        nextFireTime += Info.FireRate;
        Kick();
        gx_EventHandler::PlayerLocalShakeEvent(ShakeIntense, 0.25f, 0.03f, isAimed);
        // A rate of zero would never move nextFireTime forward, and the loop would empty the
        // magazine in one frame.
        if (single || Info.FireRate <= 0) break;
    }
    // The reserve is tested here because Reload itself does not apply m_CanReload.
    if (bulletsLeft <= 0 && numberOfClips >= 1 && AutoReload) Reload(0.2f);
}

void gx_Gun::SniperShot() {
    if (!DueShot()) return;
    FireOneBullet();
    if (gx_WeaponAnimation* anim = Animation()) anim->Fire();
    --bulletsLeft;
    RefreshHud();
    nextFireTime += Info.FireRate;
    Kick();
    if (gx_GunManager* m = Manager()) m->HeadState = "Sniper";
    gx_EventHandler::PlayerLocalShakeEvent(ShakeIntense, 0.25f, 0.03f, isAimed);
    // The reload waits for the second fire sound first: with the default 0.45 it starts after 0.65
    // s.
    if (bulletsLeft <= 0 && numberOfClips >= 1 && AutoReload) Reload(delayForSecondFireSound + 0.2f);
}

void gx_Gun::ShotgunShot() {
    if (!DueShot()) return;
    // A pellet count of zero or less still fires one bullet. Each pellet goes through
    // FireOneBullet, so each one is traced, counted in Shots and sent to the sync separately.
    for (int i = 0; i < std::max(1, pelletsPerShot); ++i)
        FireOneBullet();
    if (gx_WeaponAnimation* anim = Animation()) anim->Fire();
    gx_EventHandler::PlayerLocalShakeEvent(ShakeIntense, 0.25f, 0.03f, isAimed);
    nextFireTime += Info.FireRate;
    --bulletsLeft;  // one shell per shot, whatever the pellets
    RefreshHud();
    Kick();
    if (bulletsLeft <= 0 && numberOfClips >= 1 && AutoReload) Reload(delayForSecondFireSound + 0.3f);
}

// The clock is asked once, before the first round; within the burst lagBetweenShots sets the pace.
// By default 3 rounds with 0.5 s after each take 1.5 s, the wait after the last one included. A
// magazine with 2 rounds gives a burst of 2.
Sequence gx_Gun::Burst() {
    isBursting = true;
    int counter = 0;
    if (DueShot()) {
        while (counter < roundsPerBurst && bulletsLeft >= 1) {
            FireOneBullet();
            ++counter;
            --bulletsLeft;
            Kick();
            RefreshHud();
            gx_EventHandler::PlayerLocalShakeEvent(ShakeIntense, 0.25f, 0.03f, isAimed);
            if (gx_WeaponAnimation* anim = Animation()) anim->Fire();
            co_await WaitForSeconds(lagBetweenShots);
        }
        // The whole burst costs one FireRate, counted from its start. If the rate is shorter than
        // the burst lasted, the next one is due as soon as this one ends.
        nextFireTime += Info.FireRate;
        if (bulletsLeft <= 0 && numberOfClips >= 1 && AutoReload) Reload(0.2f);
    }
    isBursting = false;
}

// Looks the camera up in the player settings until one is found, so a camera assigned late is
// still picked up. The warning is given once per gun because this runs every frame.
Camera* gx_Gun::Cam() {
    if (!PlayerCamera) {
        GameObject& root = transform().root().gameObject();
        if (auto* settings = root.GetComponent<gx_PlayerSettings>();
            settings != nullptr && settings->PlayerCamera)
            PlayerCamera = settings->PlayerCamera;
    }
    Camera* cam = PlayerCamera.get();
    if (cam == nullptr && !warnedNoCamera_) {
        warnedNoCamera_ = true;
        Debug::LogWarning(gameObject().name() +
                          ": the player has no camera, so this gun cannot aim or fire.");
    }
    return cam;
}

// The bullet normally leaves the camera with the parent's rotation, aimed at a point 100 ahead. If
// the camera's ray hits something more than 5 from the muzzle, it leaves the muzzle instead,
// turned to the hit. A wall 30 away is shot from the muzzle; one 3 away keeps the camera start, as
// the muzzle's offset would turn so short a line sharply.
Vector3 gx_Gun::AimPoint() {
    Camera* cam = Cam();
    // Here firePosition and fireRotation keep their old values, so callers check for a camera
    // first, as FireOneBullet does.
    if (cam == nullptr) return Vector3();
    const Transform& ct = cam->transform();
    Vector3 point = ct.position() + ct.forward() * kAimPointDistance;
    firePosition = ct.position();
    const Transform* parent = transform().parent();
    fireRotation = parent != nullptr ? parent->rotation() : transform().rotation();
    RaycastHit hit;
    const Vector3 muzzle = muzzlePoint ? muzzlePoint.get()->position() : transform().position();
    if (Physics::Raycast(ct.position(), ct.forward(), hit) &&
        Vector3::Distance(hit.point, muzzle) > kMuzzleMinDistance) {
        point = hit.point;
        firePosition = muzzle;
        fireRotation = Quaternion::LookRotation(hit.point - muzzle);
    }
    return point;
}

// Filled again before each shot because the spread, the player's position and the aim limits
// change between shots.
void gx_Gun::FillBulletSettings() {
    BulletSettings.Damage = static_cast<float>(Info.Damage);
    BulletSettings.ImpactForce = static_cast<float>(impactForce);
    BulletSettings.MaxSpread = maxSpread;
    BulletSettings.Spread = spread;
    BulletSettings.Speed = bulletSpeed;
    BulletSettings.WeaponName = Info.Name;
    BulletSettings.Position = transform().root().position();
    BulletSettings.WeaponID = GunID;
    BulletSettings.isNetwork = false;
    // The catalogue's Range serves as the bullet's LifeTime, while KnifeFire uses the same number
    // as the length of its ray.
    BulletSettings.LifeTime = static_cast<float>(Info.Range);
}

void gx_Gun::FireOneBullet() {
    if (Cam() == nullptr) return;
    FillBulletSettings();
    // Must precede the spawn: AimPoint sets the firePosition and fireRotation that the pool call
    // uses.
    const Vector3 point = AimPoint();
    gx_ObjectPooling* pool = gx_ObjectPooling::Instance();
    GameObject* go = pool != nullptr ? pool->Instantiate(BulletName, firePosition, fireRotation) : nullptr;
    gx_Bullet* bullet = go != nullptr ? go->GetComponent<gx_Bullet>() : nullptr;
    // A missing bullet ends the shot before it is counted or synced. The callers do not learn of
    // it: they still take the round and advance the clock.
    if (bullet == nullptr) {
        Debug::LogError("Gun " + Info.Name + ": the pool has no \"" + BulletName + "\" bullet.");
        return;
    }
    bullet->SetUp(BulletSettings);
    ++Shots;
    if (gx_SyncWeapon* sync = Sync()) sync->Firing(Type, point);
    if (gx_UCrosshair* cross = gx_UCrosshair::Instance()) cross->OnFire();
    if (bulletsLeft == 0) Reload(0.2f);
}

void gx_Gun::Kick() {
    if (gx_Recoil* r = recoil_.get()) r->SetRecoil(RecoilAmount, RecoilSpeed);
}

// --- knife ---

float gx_Gun::KnifeFire(bool quick) {
    float length = 0;
    if (!DueShot()) return length;
    while (nextFireTime < Time::time()) {
        alreadyKnife = isFiring = true;
        // alreadyKnife holds back only AutoFire, for half a second; a tapped knife is limited by
        // the fire rate alone.
        StartSequence(KnifeReset());
        if (Camera* cam = Cam()) {
            RaycastHit hit;
            const Transform& ct = cam->transform();
            if (Physics::Raycast(ct.position(), ct.forward(), hit, static_cast<float>(Info.Range))) {
                GameObject& target = hit.collider()->gameObject();
                if (target.CompareTag("BodyPart")) {
                    if (auto* part = target.GetComponent<gx_BodyPart>())
                        part->GetDamage(static_cast<float>(Info.Damage), LocalName(), DamageCause::Player,
                                        transform().position(), GunID);
                } else if (target.CompareTag("AI")) {
                    // Without a game manager the bot is told Team::All and view -1.
                    Team team = Team::All;
                    int view = -1;
                    if (gx_GameManager* gm = gx_GameManager::Instance()) {
                        team = gm->LocalPlayerTeam;
                        view = gx_GameManager::Shared().m_view;
                    }
                    if (auto* bot = target.GetComponent<BotDamageTarget>())
                        bot->DoDamage(Info.Damage, Info.Name, transform().position(), view, false, team,
                                      false);
                    // The blood depends on the AI tag alone, so it appears even if the target has
                    // no BotDamageTarget. The body part branch spawns none here.
                    if (gx_ObjectPooling* pool = gx_ObjectPooling::Instance())
                        pool->Instantiate("blood", hit.point,
                                          Quaternion::FromToRotation(Vector3::up, hit.normal));
                }
            }
        }
        if (gx_WeaponAnimation* anim = Animation()) length = anim->KnifeFire(quick);
        ++Shots;
        if (gx_SyncWeapon* sync = Sync()) sync->Firing(GunType::Knife, transform().position());
        nextFireTime += Info.FireRate;
        Kick();
        gx_EventHandler::PlayerLocalShakeEvent(ShakeIntense, 0.25f, 0.03f, isAimed);
        if (gx_UCrosshair* cross = gx_UCrosshair::Instance()) cross->OnFire();
        isFiring = false;
        // As in MachineGun, a zero rate would keep this loop from ending; the knife has no
        // magazine to stop it either.
        if (Info.FireRate <= 0) break;
    }
    return length;
}

Sequence gx_Gun::KnifeReset() {
    co_await WaitForSeconds(0.5f);
    alreadyKnife = isFiring = false;
}

void gx_Gun::FastKnifeFire(std::function<void()> callback) {
    StartSequence(FastKnife(std::move(callback)));
}

Sequence gx_Gun::FastKnife(std::function<void()> callback) {
    const float t = KnifeFire(true);
    co_await WaitForSeconds(t);
    if (callback) callback();
    // Switching the object off stops this sequence, so it has to be the last step. The callback
    // before it would otherwise not run.
    gameObject().SetActive(false);
}

// --- grenade ---

void gx_Gun::GrenadeFire(bool fast) {
    // A throw in progress blocks another until FireOneProjectile clears grenadeFired.
    if (grenadeFired || Time::time() - nextFireTime <= Info.FireRate) return;
    if (!fast && bulletsLeft == 0 && numberOfClips >= 1) {
        Reload(1);
        return;
    }
    // Set here and not in the sequence, so the gun counts as throwing before the wait for the
    // release begins.
    grenadeFired = isFiring = true;
    StartSequence(ThrowGrenade(fast, true));
}

// Plays the throw, waits for the moment of release, then spawns the projectile and takes the
// round. Without useDelay the projectile leaves at once.
Sequence gx_Gun::ThrowGrenade(bool fast, bool useDelay) {
    float t = 0;
    if (useDelay) {
        nextFireTime = Time::time() + Info.FireRate;
        gx_WeaponAnimation* anim = Animation();
        t = anim != nullptr ? anim->FireGrenade(fast) : 0;
        // The release comes DelayFire after the animation starts, 0.85 s by default. A fast throw
        // also has to sit out the draw part of its animation.
        co_await WaitForSeconds(DelayFire + (fast && anim != nullptr ? anim->GetDrawLenght() : 0));
    }
    // A random axis with a fixed length of 10, so each grenade spins differently but equally fast.
    FireOneProjectile(Random::onUnitSphere() * 10);
    --bulletsLeft;
    if (bulletsLeft <= 0)
        if (gx_SyncWeapon* sync = Sync()) sync->SyncOffAmmoGrenade(false);
    RefreshHud();
    Kick();
    isFiring = false;
    if (!fast && bulletsLeft <= 0 && numberOfClips >= 1 && AutoReload) {
        // Lets the rest of the animation play before the reload: with a length of 2 s and a
        // DelayFire of 0.85, another 1.15 s. A fast throw skips this because FastGrenade refills
        // the hand itself.
        if (useDelay && t - DelayFire > 0) co_await WaitForSeconds(t - DelayFire);
        Reload(0);
    }
}

void gx_Gun::FireOneProjectile(Vector3 angular) {
    FillBulletSettings();
    // Cleared before the spawn can fail, so a missing template does not block every later throw.
    grenadeFired = false;
    const Vector3 at = muzzlePoint ? muzzlePoint.get()->position() : transform().position();
    const Transform* parent = transform().parent();
    GameObject* go =
        grenade.empty()
            ? nullptr
            : Instantiate(grenade, at, parent != nullptr ? parent->rotation() : Quaternion::identity);
    if (go == nullptr) {
        Debug::LogError("Gun " + Info.Name + " has no grenade to throw.");
        return;
    }
    if (auto* body = go->GetComponent<Rigidbody>()) body->SetAngularVelocity(angular);
    if (auto* projectile = go->GetComponent<gx_Projectile>()) projectile->SetUp(BulletSettings);
    ++Shots;
    if (gx_SyncWeapon* sync = Sync())
        sync->FiringGrenade(spread, at, parent != nullptr ? parent->rotation() : Quaternion::identity,
                            angular);
}

void gx_Gun::FastGrenadeFire(std::function<void()> callback) {
    StartSequence(FastGrenade(std::move(callback)));
}

Sequence gx_Gun::FastGrenade(std::function<void()> callback) {
    gx_WeaponAnimation* anim = Animation();
    const float t = anim != nullptr ? anim->GetFirePlusDrawLenght() : 0;
    GrenadeFire(true);
    co_await WaitForSeconds(t + DelayFire);
    // Replaces the thrown grenade from the reserve without a reload: 1 in hand and 2 spare become
    // 0 and 2 after the throw, then 1 and 1 here.
    if (numberOfClips >= 1) {
        --numberOfClips;
        ++bulletsLeft;
        RefreshHud();
    }
    if (callback) callback();
    gameObject().SetActive(false);
}

// --- reload ---

void gx_Gun::OnReload() {
    if (m_CanReload()) Reload(0.2f);
}

// Refuses a second reload while one runs, and does nothing on an inactive gun, whose sequences the
// engine would not run. It does not check for a full magazine or an empty reserve; that is left to
// the callers and the sequence.
void gx_Gun::Reload(float delay) {
    if (reloadRunning_ || !isActiveAndEnabled()) return;
    reload_ = StartSequence(ReloadSequence(delay));
}

// Closes fire at once, waits, then either refills the magazine itself after ReloadTime or hands
// the work to a split animation. Every way out must leave reloadRunning_ false, or Reload would
// refuse from then on.
Sequence gx_Gun::ReloadSequence(float waitTime) {
    CanFire = false;
    isAimed = false;
    reloadRunning_ = true;
    co_await WaitForSeconds(waitTime);
    // With nothing in reserve the gun is simply reopened. A resumed reload goes on even at zero,
    // because its clip may have been taken before the interruption.
    if (numberOfClips <= 0 && !inReloadMode) {
        RefreshHud();
        CanAim = CanFire = true;
        isReloading = inReloadMode = false;
        reloadRunning_ = false;
        co_return;
    }
    isReloading = true;
    if (gx_WeaponAnimation* anim = Animation()) {
        if (Type == GunType::Shotgun || SplitReloadAnimation) {
            // Offers no more rounds than are spare or fit: 20 spare with 3 of 8 loaded gives 5.
            // The sequence ends here with isReloading still true; AddBullet then moves the rounds
            // and FinishReload reopens the gun.
            const int rounds = std::min(numberOfClips, bulletsPerClip - bulletsLeft);
            reloadRunning_ = false;
            anim->SplitReload(Info.ReloadTime, rounds);
            co_return;
        }
        anim->Reload(Info.ReloadTime);
    }
    // The clip is paid for at the start. If the reload is cut off after this, inReloadMode keeps
    // the resumed one from paying again.
    if (AmmoType == AmmunitionType::Clips && !inReloadMode) --numberOfClips;
    co_await WaitForSeconds(Info.ReloadTime);
    if (AmmoType == AmmunitionType::Clips) {
        // Rounds left in the old clip are lost: 12 of 30 becomes 30 for one whole clip.
        bulletsLeft = bulletsPerClip;
    } else {
        // Counted in rounds, nothing is lost: 12 of 30 with 10 spare loads 10, leaving 22 in the
        // magazine and 0 spare.
        const int n = std::min(numberOfClips, bulletsPerClip - bulletsLeft);
        bulletsLeft += n;
        numberOfClips -= n;
    }
    RefreshHud();
    CanAim = CanFire = true;
    isReloading = inReloadMode = false;
    reloadRunning_ = false;
}

// Only passes the request to the animation. No flag is changed here, so a caller has to test the
// gun's state afterwards.
void gx_Gun::CancelReloading() {
    if (gx_WeaponAnimation* anim = Animation()) anim->CancelReload();
}

// Nothing is limited here: n must fit both the magazine and the reserve, as the round count given
// to SplitReload does. With clips the reserve is left alone, since FinishReload takes one clip for
// the whole reload.
void gx_Gun::AddBullet(int n) {
    bulletsLeft += n;
    if (AmmoType == AmmunitionType::Bullets) numberOfClips -= n;
    RefreshHud();
}

void gx_Gun::FinishReload() {
    if (AmmoType == AmmunitionType::Clips) --numberOfClips;
    CanAim = CanFire = true;
    // Takes back the false that ThrowGrenade sent when the last grenade left the hand.
    if (Type == GunType::Grenade)
        if (gx_SyncWeapon* sync = Sync()) sync->SyncOffAmmoGrenade(true);
    isReloading = inReloadMode = false;
}

void gx_Gun::DisableWeapon(bool isFastKill) {
    CanAim = false;
    // Has to be noted before isReloading is cleared below, or the next draw would not resume the
    // reload.
    if (isReloading) inReloadMode = true;
    CanFire = false;
    if (gx_WeaponAnimation* anim = Animation()) anim->HideWeapon();
    if (gx_GunManager* m = Manager()) m->HeadAnimation(0, 1);
    if (Camera* cam = Cam()) cam->fieldOfView = DefaultFog;
    // A fast kill leaves the running sequences and their flags alone. Otherwise the flags are
    // reset by hand, because the stopped sequences can no longer do it: a stale reloadRunning_
    // would block reloading and a stale isBursting would block bursts.
    if (!isFastKill) {
        StopAllSequences();
        isReloading = false;
        reloadRunning_ = false;
        isBursting = false;
    }
}

// Jumps to the aimed position without easing. UpdateAim moves the gun back on later frames unless
// it is aimed.
void gx_Gun::SetToAim() {
    transform().SetLocalPosition(AimPosition);
}

// --- ammunition ---

void gx_Gun::OnPickUpAmmo(int bullets, int t_clips, int projectiles) {
    if (Type == GunType::Knife) return;
    if (AmmoType == AmmunitionType::Clips) {
        // The test keeps a count that already exceeds the maximum from being lowered by a pickup.
        // The maximum applies to clips only; a reserve counted in rounds has no limit here.
        if (numberOfClips < maxNumberOfClips)
            numberOfClips = std::min(numberOfClips + t_clips, maxNumberOfClips);
    } else if (Type == GunType::Grenade) {
        numberOfClips += projectiles;
        if (gx_UIReferences* hud = gx_UIReferences::Instance())
            hud->AddLeftNotifier(Format("+{0} {1}", projectiles, Info.Name));
    } else {
        // With 30 rounds per clip, 2 clips and 10 loose bullets add 70.
        const int added = bulletsPerClip * t_clips + bullets;
        numberOfClips += added;
        if (gx_UIReferences* hud = gx_UIReferences::Instance())
            hud->AddLeftNotifier(Format("+{0} {1} Bullets", added, Info.Name));
    }
    RefreshHud();
}

void gx_Gun::RefreshHud() {
    if (gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance())
        bank->UpdateWeaponState(bulletsLeft, numberOfClips, bulletsPerClip, Type == GunType::Knife);
}

// --- fire mode ---

void gx_Gun::ChangeFireMode() {
    if (Type == GunType::Machinegun) {
        if (CanSemi)
            Type = GunType::Burst;
        else if (CanSingle)
            Type = GunType::Pistol;
    } else if (Type == GunType::Burst) {
        if (CanSingle)
            Type = GunType::Pistol;
        else if (CanAuto)
            Type = GunType::Machinegun;
    } else if (Type == GunType::Pistol) {
        if (CanAuto)
            Type = GunType::Machinegun;
        else if (CanSemi)
            Type = GunType::Burst;
    }
    if (gx_GunManager* m = Manager()) m->PlaySound(0);
}

const char* gx_Gun::FireTypeText() const {
    switch (Type) {
        case GunType::Shotgun:
        case GunType::Sniper:
        case GunType::Pistol:
            return "SINGLE";
        case GunType::Machinegun:
            return "AUTO";
        case GunType::Burst:
            // Burst is shown as SEMI, in line with CanSemi, the flag that permits it.
            return "SEMI";
        default:
            return "--";
    }
}

// --- aim and spread ---

void gx_Gun::UpdateAim() {
    gx_DelaySmooth* sway = sway_.get();
    if (isAimed && !isReloading) {
        CurrentPos = AimPosition;
        CurrentFog = AimFog;
        if (sway != nullptr) {
            sway->Smoothness = defaultSwaySmooth_ * 2.5f;
            sway->SetAmount(AimSwayAmount);
        }
        if (Type == GunType::Sniper) {
            baseSpread = maxSpread = 0.01f;
        } else {
            // Halved from the saved defaults, not from the current values, which would shrink
            // towards zero frame by frame. Defaults of 1 and 4 give 0.5 and 2, and crouching
            // halves the lower one again to 0.25 in BaseSpread.
            baseSpread = DefaultSpreat * 0.5f;
            maxSpread = DefaultMaxSpread * 0.5f;
        }
    } else {
        CurrentPos = DefaultPos;
        CurrentFog = DefaultFog;
        if (sway != nullptr) {
            sway->Smoothness = defaultSwaySmooth_;
            sway->ResetSettings();
        }
        baseSpread = DefaultSpreat;
        maxSpread = DefaultMaxSpread;
    }
    const float dt = Time::deltaTime();
    const Vector3 pos = transform().localPosition();
    // Smooth aiming covers a share of the remaining distance, slowing as it arrives: a frame of
    // 0.02 with AimSmooth 10 covers a fifth. The other way moves by an even step.
    transform().SetLocalPosition(useSmooth ? Vector3::Lerp(pos, CurrentPos, dt * AimSmooth)
                                           : Vector3::MoveTowards(pos, CurrentPos, dt * AimSmooth));
    // BlockAimFoV leaves the field of view to whoever set it. Otherwise the running offset is
    // added to the target, so zoom and run share one value and do not overwrite each other.
    if (!BlockAimFoV && PlayerCamera) {
        Camera* cam = PlayerCamera.get();
        const float run = controller_ ? controller_.get()->RunFov() : 0;
        cam->fieldOfView =
            Mathf::Lerp(cam->fieldOfView, CurrentFog + run, dt * AimSmooth * (useSmooth ? 3 : 1));
    }
}

void gx_Gun::UpdateSpread() {
    if (isFiring)
        spread += Crouching() ? spreadPerSecond * 0.5f : spreadPerSecond;
    else
        spread -= decreaseSpreadPerSec;
    // The upper limit is raised to the lower one if needed, because std::clamp is undefined when
    // they are reversed. A base of 3 with a maximum of 2 holds the spread at 3.
    spread = std::clamp(spread, BaseSpread(), std::max(BaseSpread(), maxSpread));
}

// --- helpers ---

gx_WeaponAnimation* gx_Gun::Animation() {
    if (!animation_) animation_ = GetComponentInChildren<gx_WeaponAnimation>(true);
    return animation_.get();
}

gx_GunManager* gx_Gun::Manager() {
    if (!manager_) manager_ = transform().root().gameObject().GetComponentInChildren<gx_GunManager>(true);
    return manager_.get();
}

gx_SyncWeapon* gx_Gun::Sync() {
    // Searched only once, even if nothing is found, so a gun without a sync does not repeat the
    // search at every shot. The gun must therefore be under its player before the first call.
    if (!syncLooked_) {
        sync_ = GetComponentInParent<gx_SyncWeapon>();
        syncLooked_ = true;
    }
    return sync_.get();
}

}  // namespace kora
