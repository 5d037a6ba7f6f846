/*
 * Decides whether the weapon should fire by itself at what the player camera looks at. Fire casts
 * a ray, filters the hit by tag and team, and hands over to OnTarget, which fills a wait bar and
 * returns true once the wait is over. Nothing here shoots; the result is for the caller to act on.
 * The listeners added in OnEnable keep the camera and gun current, and Reset drops the lock when
 * the aim leaves the target.
 */
#include "player/auto_weapon_fire.h"

#include <vector>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/time.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/aim_team.h"

namespace kora {

KORA_COMPONENT(gx_AutoWeaponFire) {
    d.Field("WaitToFireTime", &gx_AutoWeaponFire::WaitToFireTime);
    d.Field("ViewRange", &gx_AutoWeaponFire::ViewRange);
    d.Field("SniperRangeMultiplier", &gx_AutoWeaponFire::SniperRangeMultiplier);
    d.Field("BarUI", &gx_AutoWeaponFire::BarUI);
    d.Field("BarImage", &gx_AutoWeaponFire::BarImage);
    d.Field("PlayerCamera", &gx_AutoWeaponFire::PlayerCamera);
}

void gx_AutoWeaponFire::Awake() {
    GameManager = gx_GameManager::Instance();
    ShowBar(false);
    const gx_GameData* data = gx_GameData::Instance();
    // Missing game data counts as the option being off.
    if (data == nullptr || !data->AutoWeaponFire) SetEnabled(false);
}

void gx_AutoWeaponFire::OnEnable() {
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] { PlayerCamera = LocalPlayerCamera(); });
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] {
        Reset();
        // Needed besides Reset, which leaves the bar alone while a recent lock is still kept.
        ShowBar(false);
    });
    gx_EventHandler::OnChangeWeapon().Add(this, [this](int id) {
        if (const gx_GameData* data = gx_GameData::Instance()) ActualGun = data->GetWeapon(id);
    });
    if (!PlayerCamera) PlayerCamera = LocalPlayerCamera();
}

void gx_AutoWeaponFire::OnDisable() {
    // The listeners capture `this`, so they must not outlive the enabled state.
    gx_EventHandler::RemoveOwner(this);
}

bool gx_AutoWeaponFire::Fire() {
    Camera* camera = PlayerCamera.get();
    if (camera == nullptr) return false;
    float range = ViewRange;
    // Until a weapon change has been announced there may be no gun, and plain ViewRange applies.
    if (ActualGun) {
        switch (ActualGun->Type) {
            case GunType::Knife:
                range = kKnifeRange;
                break;
            case GunType::Grenade:
                return false;  // grenades are thrown by hand only
            case GunType::Sniper:
                range = ViewRange * SniperRangeMultiplier;
                break;
            default:
                break;
        }
    }
    const Transform& eye = camera->transform();
    if (!Physics::Raycast(eye.position(), eye.forward(), Ray, range)) {
        Reset();
        return false;
    }
    Collider* hit = Ray.collider();
    if (hit == nullptr || !(hit->CompareTag("BodyPart") || hit->CompareTag("AI"))) {
        Reset();
        return false;
    }
    // In FFA the team check is skipped, so any tagged body is a target.
    if (GetGameMode() != GameMode::FFA) {
        if (const Transform* body = Ray.root(); body != nullptr && IsTeamMate(*body)) return false;
    }
    return OnTarget();
}

// Each call adds one frame's time, so it counts on being called once a frame. With WaitToFireTime
// 0.5 and frames of 0.25, two calls fill the bar and the third returns true; with 0 the first call
// does.
bool gx_AutoWeaponFire::OnTarget() {
    HitSome = true;
    if (waitTime >= WaitToFireTime) {
        ShowBar(false);
        // Renewed on each call that allows fire; Reset measures the lock's age from here.
        LastOverTime = Time::time();
        return true;
    }
    waitTime = Mathf::Clamp(waitTime + Time::deltaTime(), 0.0f, WaitToFireTime);
    ShowBar(true);
    if (Image* bar = BarImage.get())
        bar->SetFillAmount(WaitToFireTime > 0 ? waitTime / WaitToFireTime : 1.0f);
    return false;
}

void gx_AutoWeaponFire::Reset() {
    // After a firing call the full wait is kept for kLockKeepTime, so a brief slip off the target
    // does not start the wait again. Without a lock there is nothing to undo.
    if (!HitSome || Time::time() - LastOverTime <= kLockKeepTime) return;
    HitSome = false;
    ShowBar(false);
    if (Image* bar = BarImage.get()) bar->SetFillAmount(0);
    waitTime = 0;
}

void gx_AutoWeaponFire::ShowBar(bool show) {
    // Compares first, as this is called repeatedly with the same state while aiming.
    if (GameObject* bar = BarUI.get(); bar != nullptr && bar->activeSelf() != show) bar->SetActive(show);
}

bool gx_AutoWeaponFire::IsTeamMate(const Transform& body) {
    const AimTeam* source = body.gameObject().GetComponent<AimTeam>();
    if (source == nullptr) return false;
    const std::optional<Team> theirs = source->TeamOfBody();
    const std::optional<std::string> mine = myTeam();
    // If either team is unknown the body does not count as a team-mate, so it can be fired at.
    if (!theirs || !mine) return false;
    const std::optional<Team> local = TeamFromName(*mine);
    return local && *local == *theirs;
}

Camera* gx_AutoWeaponFire::LocalPlayerCamera() const {
    // The player camera is the one tagged "MainCamera" on the local player; the weapon camera is its child.
    const gx_GameManager* gm = GameManager.get();
    GameObject* player = gm != nullptr ? gm->OurPlayer.get() : nullptr;
    // Before the manager knows the local player, the search starts from this object's own root.
    Transform& root = player != nullptr ? player->transform() : Root();
    std::vector<Camera*> cameras;
    root.gameObject().GetComponentsInChildren<Camera>(cameras, true);
    for (Camera* c : cameras) {
        if (c->CompareTag("MainCamera")) return c;
    }
    // With no camera tagged as the main one, the first found serves.
    return cameras.empty() ? nullptr : cameras.front();
}

}  // namespace kora
