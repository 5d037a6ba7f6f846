/*
 * Carries one shot's numbers from launch to the explosion it leaves behind. SetUp copies them from
 * BulletData, sets the body moving and, when OnHit is off, starts a countdown that ends in
 * GoOffByTimer; with OnHit on, OnCollisionEnter ends the flight instead. Both endings share gone_,
 * so a projectile explodes at most once, and both pass the weapon ID, damage and network flag to a
 * grenade's blast.
 */
#include "weapons/projectile.h"

#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "weapons/blast.h"
#include "weapons/damage_area.h"

namespace kora {

KORA_COMPONENT(gx_Projectile) {
    d.Field("m_Type", &gx_Projectile::m_Type);
    d.Field("OnHit", &gx_Projectile::OnHit);
    d.Field("TimeToExploit", &gx_Projectile::TimeToExploit);
    // A speed or damage set here lasts only until SetUp, which overwrites both from BulletData.
    d.Field("speed", &gx_Projectile::speed);
    d.Field("explosion", &gx_Projectile::explosion);
    d.Field("damage", &gx_Projectile::damage);
}

// OnHit is read once here, so it must have its final value before this call. The body starts one
// unit per second faster than speed: with 75 it leaves at 76 along its forward axis. The countdown
// first ticks after one second, so TimeToExploit 10 goes off on the tenth tick, about ten seconds
// after launch.
void gx_Projectile::SetUp(const BulletData& s) {
    damage = s.Damage;
    impactForce = s.ImpactForce;
    speed = s.Speed;
    ID = s.WeaponID;
    mName = s.WeaponName;
    isNetwork = s.isNetwork;
    direction = transform().forward();
    velocity = transform().forward() * speed;
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->SetVelocity(velocity + direction);
    if (!OnHit)
        InvokeRepeating("Countdown", 1.0f, 1.0f, [this] {
            if (--TimeToExploit <= 0) GoOffByTimer();
        });
}

void gx_Projectile::AISetUp(int viewID, Team team, const std::string& botName) {
    AIFrom = true;
    AIViewID = viewID;
    AITeam = team;
    BotName = botName;
}

void gx_Projectile::FixedUpdate() {
    if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->AddTorque(Vector3::up * 12.0f);
}

void gx_Projectile::GoOffByTimer() {
    CancelInvoke("Countdown");
    if (gone_) return;
    gone_ = true;
    GameObject* go =
        explosion.empty() ? nullptr : Instantiate(explosion, transform().position(), Quaternion::identity);
    if (go != nullptr && m_Type == ProjectileType::Grenade)
        if (auto* blast = go->GetComponent<gx_Blast>()) {
            blast->isNetwork = isNetwork;
            blast->WeaponID = ID;
            blast->explosionDamage = damage;
            // The local view ID goes in first; for a bot, AISetUp runs after it and so has the
            // last word.
            blast->AIViewID = gx_GameManager::Shared().m_view;
            if (AIFrom) blast->AISetUp(AIViewID, AITeam, BotName);
        }
    Destroy(&gameObject());
}

void gx_Projectile::OnCollisionEnter(const Collision& collision) {
    if (!OnHit || gone_) return;
    Collider* other = collision.collider();
    if (other != nullptr && other->CompareTag("Projectile")) return;
    // Set before anything is created, so a second contact reported for the same body returns at
    // the top.
    gone_ = true;
    Destroy(&gameObject());
    // The projectile is already spent here: with no explosion or no contact point it vanishes
    // without effect or push.
    if (explosion.empty() || collision.contactCount == 0) return;
    const ContactPoint& contact = collision.GetContact(0);
    GameObject* go =
        Instantiate(explosion, contact.point, Quaternion::FromToRotation(Vector3::forward, contact.normal));
    if (go != nullptr) {
        if (m_Type == ProjectileType::Molotov) {
            if (auto* area = go->GetComponent<gx_DamageArea>()) {
                area->SetInfo(AIFrom ? BotName : LocalName(), isNetwork);
                area->WeaponID = ID;
            }
        } else if (m_Type == ProjectileType::Grenade) {
            if (auto* blast = go->GetComponent<gx_Blast>()) {
                blast->isNetwork = isNetwork;
                blast->WeaponID = ID;
                blast->explosionDamage = damage;
            }
        }
    }
    if (Rigidbody* rb = collision.rigidbody())
        rb->AddForce(transform().forward() * impactForce, ForceMode::Impulse);
}

}  // namespace kora
