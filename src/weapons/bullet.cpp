/*
 * Moves a pooled bullet along a straight path and turns its first hit into damage, a push, blood
 * or a decal, chosen by the tag of the collider struck. The gun places the object, then calls
 * SetUp, and for a bot's shot AISetUp after it, because SetUp clears the bot fields. OnUpdate then
 * casts one ray per frame from oldPos to newPos and passes a hit to OnHit, which reads the shot's
 * stored values. A hit or the timer started in SetUp deactivates the object so that it can be used
 * again.
 */
#include "weapons/bullet.h"

#include <cmath>

#include "core/game_data.h"
#include "core/object_pooling.h"
#include "core/player_properties.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/body_part.h"
#include "player/player_damage_manager.h"
#include "player/player_settings.h"
#include "weapons/bot_damage_target.h"

namespace kora {

KORA_COMPONENT(gx_Bullet) {
    d.Field("HittableLayers", &gx_Bullet::HittableLayers);
}

// Matching is exact and case-sensitive; an unknown or empty surface gets the plain "decal".
const char* gx_Bullet::DecalFor(std::string_view surface) {
    if (surface == "Wood") return "decalw";
    if (surface == "Concrete") return "decalc";
    if (surface == "Metal") return "decalm";
    if (surface == "Dirt") return "decals";
    if (surface == "Water") return "decalwt";
    return "decal";
}

void gx_Bullet::SetUp(const BulletData& info) {
    // A bullet taken again from the pool starts a whole life; the last shot's end must not cut it short.
    CancelInvoke("DisableBullet");
    hasHit = false;
    // Clears the name, view and team a bot may have left on this object, since a non-empty AIFrom
    // makes OnHit treat the shot as a bot's.
    ResetBullet();
    damage = info.Damage;
    impactForce = info.ImpactForce;
    maxInaccuracy = info.MaxSpread;
    variableInaccuracy = info.Spread;
    speed = info.Speed;
    DirectionFrom = info.Position;
    GunName = info.WeaponName;
    OwnGunID = info.WeaponID;
    isNetwork = info.isNetwork;
    AIViewID = gx_GameManager::Shared().m_view;
    const float r1 = Random::Range(-maxInaccuracy, maxInaccuracy);
    const float r2 = Random::Range(-maxInaccuracy, maxInaccuracy);
    // The spread is a sideways drift added to the velocity. With maxInaccuracy 2 and
    // variableInaccuracy 0.5, each axis drifts by at most 1 unit per second; at speed 99 the
    // forward part is 99 + 1 = 100, so the shot strays at most 1 unit per axis over 100 units.
    direction = transform().TransformDirection(Vector3(r1 * variableInaccuracy, r2 * variableInaccuracy, 1));
    // The path starts at the transform's current position, so the object must be placed and turned
    // before SetUp.
    newPos = oldPos = transform().position();
    velocity = transform().forward() * speed;
    Invoke("DisableBullet", kLifeTime, [this] { gameObject().SetActive(false); });
}

void gx_Bullet::AISetUp(const std::string& AIname, int viewID, Team aiTeam) {
    AIFrom = AIname;
    AIViewID = viewID;
    AITeam = aiTeam;
}

void gx_Bullet::ResetBullet() {
    AIFrom.clear();
    AIViewID = 0;
    AITeam = Team::All;
}

void gx_Bullet::OnUpdate() {
    if (hasHit) return;
    newPos = newPos + (velocity + direction) * Time::deltaTime();
    dir = newPos - oldPos;
    const float d = dir.magnitude();
    bool stop = false;
    // A paused frame gives d = 0, and the test skips the ray and the division. At 300 units per
    // second and a 0.02 s frame the ray is 6 units long, and it starts where the last one ended,
    // leaving no gap.
    if (d > 0 && Physics::Raycast(oldPos, dir / d, hit, d, HittableLayers, QueryTriggerInteraction::Ignore)) {
        newPos = hit.point;
        OnHit(hit);
        // Set whatever OnHit decided: a bullet that harms nobody, such as one striking a teammate,
        // still ends here.
        hasHit = true;
        stop = true;
    }
    transform().SetPosition(newPos);
    oldPos = newPos;
    if (stop) {
        // Without this the old timer would stay pending after the bullet has already ended.
        CancelInvoke("DisableBullet");
        gameObject().SetActive(false);
    }
}

void gx_Bullet::Blood(const RaycastHit& h) {
    gx_ObjectPooling* pool = gx_ObjectPooling::Instance();
    if (pool == nullptr) return;
    GameObject* blood =
        pool->Instantiate("blood", h.point, Quaternion::FromToRotation(Vector3::up, h.normal));
    // Parented to what was hit, so the blood moves along with a body.
    if (blood != nullptr && h.transform() != nullptr) blood->transform().SetParent(h.transform(), true);
}

void gx_Bullet::OnHit(const RaycastHit& h) {
    Collider* collider = h.collider();
    if (collider == nullptr) return;
    GameObject& object = collider->gameObject();
    if (!isNetwork) {
        Rigidbody* rb = h.rigidbody();
        // Scaled so that force times physics step stays impactForce * 0.02: a step of 0.02 s
        // applies impactForce itself, a step of 0.01 s twice that.
        if (rb != nullptr && !rb->isKinematic)
            rb->AddForceAtPosition(transform().forward() * (impactForce * 0.02f / Time::fixedDeltaTime()),
                                   h.point);
    }
    const std::string& tag = object.tag();
    gx_GameData* data = gx_GameData::Instance();
    if (tag == "AI") {
        const bool fromBot = !AIFrom.empty();
        const Team team =
            fromBot ? AITeam : PlayerProperties::GetPlayerTeam(net::NetworkClient::Get().LocalPlayer());
        Transform* root = h.root();
        // A bot's bullet that meets its own body, found by the root's name, does no damage and
        // draws no blood.
        if (fromBot && root != nullptr && root->gameObject().name() == AIFrom) return;
        if (!isNetwork) {
            // Bots take whole points, cut towards zero: 24.9 becomes 24. Players receive the
            // fraction too.
            const int whole = static_cast<int>(damage);
            // A player's bullet names the shooter's own object, so the bot's copies credit the right player.
            const int attacker = fromBot ? AIViewID : gx_GameManager::Shared().m_view;
            if (auto* target = object.GetComponent<BotDamageTarget>())
                target->DoDamage(whole, GunName, DirectionFrom, attacker, fromBot, team, false);
        }
        Blood(h);
    } else if (tag == "BodyPart") {
        if (!isNetwork)
            if (auto* part = object.GetComponent<gx_BodyPart>())
                part->GetDamage(damage, LocalName(), DamageCause::Player, DirectionFrom, OwnGunID);
        // Missing game data counts as blood switched on.
        if (data == nullptr || data->ShowBlood) Blood(h);
    } else if (tag == "Player") {
        // This branch serves bots' bullets; a player's shot hurts through the "BodyPart" branch
        // above.
        if (isNetwork || AIFrom.empty()) return;
        auto* victim = object.GetComponent<gx_PlayerDamageManager>();
        if (victim == nullptr) return;
        // Teammates are spared except in FFA, where teams are ignored. A victim without settings
        // takes the damage.
        if (GetGameMode() != GameMode::FFA)
            if (auto* settings = object.GetComponent<gx_PlayerSettings>();
                settings && settings->m_Team == AITeam)
                return;
        DamageData e;
        e.Damage = damage;
        e.Direction = DirectionFrom;
        e.From = AIFrom;
        e.Cause = DamageCause::Bot;
        e.GunID = OwnGunID;
        victim->GetDamage(e);
    } else if (tag == "Projectile") {
        // Nothing: grenades in flight neither bleed nor take decals.
    } else {
        // Map geometry carries its surface as its tag; a plain collider may name it in its surface field.
        const std::string_view surface =
            tag.empty() || tag == "Untagged" ? std::string_view(collider->surface) : std::string_view(tag);
        if (gx_ObjectPooling* pool = gx_ObjectPooling::Instance()) {
            GameObject* decal =
                pool->Instantiate(DecalFor(surface), h.point, Quaternion::LookRotation(h.normal));
            if (decal != nullptr) decal->transform().SetParent(&object.transform(), true);
        }
    }
}

}  // namespace kora
