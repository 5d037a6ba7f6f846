/*
 * Replays a player's shots on the third-person model, taking sound, bullet and speed from the
 * first-person gun it mirrors, and name, type and range from the weapon catalogue. A shot plays
 * the flash, sends a pooled bullet from the muzzle toward the reported point and plays the sound;
 * a throw creates a projectile with the pose and spin it was given. Catalogue lookups go through
 * the weapon id, which is resolved on first use and then kept.
 */
#include "weapons/network_gun.h"

#include "core/game_data.h"
#include "core/object_pooling.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/audio_source.h"
#include "platform/media/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "player/player_animations.h"
#include "weapons/bullet.h"
#include "weapons/gun.h"
#include "weapons/player_sync.h"
#include "weapons/projectile.h"

namespace kora {

KORA_COMPONENT(gx_NetworkGun) {
    d.Field("LocalGun", &gx_NetworkGun::LocalGun);
    d.Field("Bullet", &gx_NetworkGun::Bullet);
    d.Field("MuzzleFlash", &gx_NetworkGun::MuzzleFlash);
    d.Field("DesactiveOnOffAmmo", &gx_NetworkGun::DesactiveOnOffAmmo);
    d.Field("LeftHandPosition", &gx_NetworkGun::LeftHandPosition);
    d.Field("Source", &gx_NetworkGun::Source);
    d.Field("WeaponID", &gx_NetworkGun::WeaponID);
}

void gx_NetworkGun::Awake() {
    if (AudioSource* s = Source.get()) s->playOnAwake = false;
}

int gx_NetworkGun::GetWeaponID() {
    // The id is kept only once a gun is there: with LocalGun empty it stays -1 and the next call
    // tries again.
    if (WeaponID < 0)
        if (gx_Gun* gun = LocalGun.get()) WeaponID = gun->GunID;
    return WeaponID;
}

const gx_GunInfo& gx_NetworkGun::Info() {
    // Static because the method returns a reference, and the empty entry has to outlive the call.
    static const gx_GunInfo kNone;
    const gx_GameData* data = gx_GameData::Instance();
    if (!LocalGun) {
        if (!warned_) Debug::LogError("This tpv weapon: " + gameObject().name() + " has not been defined!");
        warned_ = true;
        return data != nullptr && !data->AllWeapons.empty() ? data->AllWeapons.front() : kNone;
    }
    return data != nullptr ? data->GetWeapon(GetWeaponID()) : kNone;
}

gx_PlayerSync* gx_NetworkGun::PlayerSync() {
    // Looked up on first need and searched again on later calls until the root has one.
    if (!sync_) sync_ = transform().root().gameObject().GetComponent<gx_PlayerSync>();
    return sync_.get();
}

void gx_NetworkGun::SetUpType() {
    gx_PlayerSync* sync = PlayerSync();
    if (sync == nullptr) return;
    if (gx_PlayerAnimations* anim = sync->m_PlayerAnimation.get()) anim->SetNetworkWeapon(Info().Type);
}

void gx_NetworkGun::PlayFireSound() {
    AudioSource* s = Source.get();
    const gx_Gun* gun = LocalGun.get();
    if (s == nullptr || gun == nullptr) return;
    // The gun's own sound goes first; the source's clip is used only when the gun names none.
    if (!gun->FireSound.empty())
        s->PlayOneShot(gun->FireSound);
    else if (!s->clip.empty())
        s->Play();
}

void gx_NetworkGun::Fire(Vector3 hitPoint) {
    gx_Gun* gun = LocalGun.get();
    if (gun == nullptr) return;
    ParticleSystem* flash = MuzzleFlash.get();
    if (flash != nullptr) flash->Play();
    // Without a flash the model's own position stands in for the muzzle.
    bulletPosition = flash != nullptr ? flash->transform().position() : transform().position();
    const Vector3 dir = hitPoint - bulletPosition;
    // LookRotation needs a direction. A hit point within 0.0001 of the muzzle (squared, 1e-8)
    // gives none, so the model's own rotation is used.
    bulletRotation = dir.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(dir) : transform().rotation();
    gx_ObjectPooling* pool = gx_ObjectPooling::Instance();
    GameObject* go =
        pool != nullptr ? pool->Instantiate(gun->BulletName, bulletPosition, bulletRotation) : nullptr;
    if (gx_Bullet* bullet = go != nullptr ? go->GetComponent<gx_Bullet>() : nullptr) {
        m_BulletData.WeaponName = Info().Name;
        m_BulletData.WeaponID = GetWeaponID();
        // Damage and force are zero because this bullet is only for show, and spread is zero
        // because the rotation already points at the reported hit.
        m_BulletData.Damage = 0;
        m_BulletData.ImpactForce = 0;
        m_BulletData.MaxSpread = 0;
        m_BulletData.Spread = 0;
        m_BulletData.Speed = gun->bulletSpeed;
        m_BulletData.LifeTime = static_cast<float>(Info().Range);
        m_BulletData.Position = transform().root().position();
        m_BulletData.isNetwork = true;
        bullet->SetUp(m_BulletData);
    }
    ++Shots;
    PlayFireSound();
}

void gx_NetworkGun::GrenadeFire(float s, Vector3 position, Quaternion rotation, Vector3 angular) {
    gx_Gun* gun = LocalGun.get();
    if (gun == nullptr) return;
    // A template set on this model wins over the one of the first-person gun.
    const TemplateRef& templ = Bullet.empty() ? gun->grenade : Bullet;
    GameObject* go = templ.empty() ? nullptr : Instantiate(templ, position, rotation);
    if (go == nullptr) {
        Debug::LogError("This tpv weapon: " + gameObject().name() + " has no projectile to throw.");
        return;
    }
    BulletData data;
    data.WeaponName = Info().Name;
    data.WeaponID = GetWeaponID();
    data.MaxSpread = gun->maxSpread;
    data.Spread = s;
    data.Speed = gun->bulletSpeed;
    data.Position = transform().root().position();
    data.isNetwork = true;
    // The spin comes with the call rather than being made up here, so each copy of the throw
    // starts turning alike.
    if (auto* body = go->GetComponent<Rigidbody>()) body->SetAngularVelocity(angular);
    if (auto* projectile = go->GetComponent<gx_Projectile>()) projectile->SetUp(data);
    ++Shots;
    PlayFireSound();
}

void gx_NetworkGun::KnifeFire() {
    ++Shots;
    PlayFireSound();
}

void gx_NetworkGun::DesactiveGrenade(bool active, Material* /*mat*/) {
    if (GameObject* go = DesactiveOnOffAmmo.get()) go->SetActive(active);
}

}  // namespace kora
