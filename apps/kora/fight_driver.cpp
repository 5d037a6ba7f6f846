/*
 * Plays for one player through touches alone. Each Step picks the nearest enemy in sight, drags
 * one finger to turn the camera toward it and holds another on the fire button while the view
 * rests on that enemy. lookDown_ and fireDown_ carry over between calls and must match the touches
 * begun in the input state, so a Step without a target goes through Release. The turn limit and
 * the rhythm of moves count calls, one per frame.
 */
#include "fight_driver.h"

#include <cmath>

#include "match/game_manager.h"
#include "platform/engine/find.h"
#include "platform/engine/log.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/camera.h"
#include "platform/media/input.h"
#include "platform/media/screen.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/rect_transform.h"
#include "player/crosshair.h"
#include "player/first_person_controller.h"
#include "player/player_settings.h"
#include "player/touch_bloquer.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {

namespace {

constexpr float kRad = 57.29578f;

// Degrees from +z toward +x: a direction along +x gives 90.
float Yaw(Vector3 d) {
    return std::atan2(d.x, d.z) * kRad;
}

// Rounding can leave y just above 1, for which asin returns NaN; the clamp prevents that.
float Pitch(Vector3 d) {
    return std::asin(std::clamp(d.normalized().y, -1.0f, 1.0f)) * kRad;
}

// Team::All makes everyone an enemy, even two players who both have it.
bool IsEnemy(const gx_PlayerSettings& mine, const gx_PlayerSettings& other) {
    return mine.m_Team == Team::All || other.m_Team == Team::All || mine.m_Team != other.m_Team;
}

}  // namespace

void FightDriver::Step() {
    gx_GameManager* gm = gx_GameManager::Instance();
    GameObject* me = gm != nullptr ? gm->OurPlayer.get() : nullptr;
    auto* settings = me != nullptr ? me->GetComponent<gx_PlayerSettings>() : nullptr;
    Camera* camera = settings != nullptr ? settings->PlayerCamera.get() : nullptr;
    auto* guns = me != nullptr ? me->GetComponentInChildren<gx_GunManager>(true) : nullptr;
    if (camera == nullptr || guns == nullptr || !camera->isActiveAndEnabled()) {
        Release();
        // The next player's guns are counted from zero, while shots_ keeps the total so far.
        lastShots_ = 0;
        return;
    }
    int shots = 0;
    for (const auto& r : guns->AllGuns)
        if (const gx_Gun* g = r.get()) shots += g->Shots;
    // Only a rise is added. If the sum over the guns reads 12, 15, 0, 2 in turn, the steps after
    // the first add 3, 0 and 2.
    shots_ += std::max(0, shots - lastShots_);
    lastShots_ = shots;
    if (const gx_UCrosshair* cross = gx_UCrosshair::Instance()) hits_ = cross->Hits;

    Vector3 aimAt;
    GameObject* enemy = NearestEnemyInSight(*camera, aimAt);
    if (enemy == nullptr) {
        Release();
        return;
    }
    const Transform& ct = camera->transform();
    const Vector3 to = aimAt - ct.position();
    // DeltaAngle takes the short way round: from 170 to -170 degrees is a turn of 20, not -340.
    const float yaw =
        std::clamp(Mathf::DeltaAngle(Yaw(ct.forward()), Yaw(to)), -kMaxTurnPerFrame, kMaxTurnPerFrame);
    const float pitch = std::clamp(Pitch(to) - Pitch(ct.forward()), -kMaxTurnPerFrame, kMaxTurnPerFrame);
    const auto* controller = me->GetComponent<gx_FirstPersonController>();
    const float sensitivity = controller != nullptr ? controller->m_MouseLook.XSensitivity : 2;
    Look(yaw, pitch, sensitivity);

    // Fire while the crosshair rests on a body part (of anyone: the gun decides nothing about teams).
    RaycastHit hit;
    // Cast along the present view, not toward aimAt, so firing waits until the camera has really
    // come round. The part hit must belong to the chosen enemy.
    const bool onBody = Physics::Raycast(ct.position(), ct.forward(), hit) && hit.collider() != nullptr &&
                        hit.collider()->gameObject().CompareTag("BodyPart") &&
                        &hit.collider()->transform().root().gameObject() == enemy;
    Fire(onBody);
}

// Relies on Step having checked the manager, the player and its settings. aimAt is written only
// when an enemy is returned.
GameObject* FightDriver::NearestEnemyInSight(Camera& camera, Vector3& aimAt) const {
    gx_GameManager* gm = gx_GameManager::Instance();
    GameObject* me = gm->OurPlayer.get();
    const auto* mine = me->GetComponent<gx_PlayerSettings>();
    const Vector3 eye = camera.transform().position();
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (gx_PlayerSettings* other : FindObjectsOfType<gx_PlayerSettings>()) {
        GameObject& body = other->gameObject();
        if (&body == me || !IsEnemy(*mine, *other)) continue;
        const Vector3 chest = body.transform().position() + Vector3(0, 1.2f, 0);
        const Vector3 to = chest - eye;
        const float distance = to.magnitude();
        if (best != nullptr && distance >= bestDistance) continue;
        // The first thing the ray meets must be the body itself; the extra 1 of length lets it
        // reach a collider slightly behind the chest point.
        RaycastHit hit;
        if (!Physics::Raycast(eye, to / distance, hit, distance + 1) || hit.collider() == nullptr ||
            &hit.collider()->transform().root().gameObject() != &body)
            continue;  // a wall in between
        best = &body;
        bestDistance = distance;
        aimAt = chest;
    }
    return best;
}

// Tries 20 points around the middle in a fixed order and takes the first outside every blocking
// zone; at is left alone when none is free.
bool FightDriver::FreeSpot(Vector2& at) const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const std::vector<gx_TouchBloquer*> zones = FindObjectsOfType<gx_TouchBloquer>();
    for (float fy : {0.5f, 0.6f, 0.4f, 0.7f, 0.3f})
        for (float fx : {0.6f, 0.5f, 0.7f, 0.4f}) {
            const Vector2 p(w * fx, h * fy);
            bool free = true;
            for (gx_TouchBloquer* z : zones)
                if (auto* rect = z->GetComponent<RectTransform>();
                    rect != nullptr && rect->ContainsScreenPoint(p))
                    free = false;
            if (free) {
                at = p;
                return true;
            }
        }
    return false;
}

void FightDriver::Look(float yaw, float pitch, float sensitivity) {
    InputState& input = Input::state();
    // Degrees of turn per pixel of drag: at sensitivity 2 and 60 frames per second it is 2/60, so
    // one degree takes 30 pixels. The floor on the frame time avoids dividing by zero.
    const float perPixel = sensitivity * std::max(Time::deltaTime(), 1e-4f);
    const Vector2 next = lookAt_ + Vector2(yaw / perPixel, pitch / perPixel);
    const bool onScreen = next.x > 1 && next.y > 1 && next.x < static_cast<float>(Screen::width()) - 1 &&
                          next.y < static_cast<float>(Screen::height()) - 1;
    if (lookDown_ && !onScreen) {
        // Lifted and set down again before the finger leaves the screen.
        input.TouchEnd(kLookFinger);
        lookDown_ = false;
        return;
    }
    // Setting the finger down uses up the whole call; dragging starts with a later one.
    if (!lookDown_) {
        if (!FreeSpot(lookStart_)) return;
        lookAt_ = lookStart_;
        input.TouchBegin(kLookFinger, lookAt_);
        lookDown_ = true;
        return;
    }
    // One move every other frame: the view shows a move a frame later, so each move is judged by its result.
    moved_ = !moved_;
    if (!moved_) return;
    lookAt_ = next;
    input.TouchMove(kLookFinger, lookAt_);
}

void FightDriver::Fire(bool hold) {
    if (hold == fireDown_) return;
    InputState& input = Input::state();
    if (!hold) {
        input.TouchEnd(kFireFinger);
        fireDown_ = false;
        return;
    }
    // When no zone named Fire exists, fireDown_ stays false and the next call tries again.
    for (gx_TouchBloquer* z : FindObjectsOfType<gx_TouchBloquer>()) {
        if (z->gameObject().name() != "Fire") continue;
        const Rect r = z->GetComponent<RectTransform>()->worldRect();
        input.TouchBegin(kFireFinger, Vector2(r.x + r.width / 2, r.y + r.height / 2));
        fireDown_ = true;
        return;
    }
}

// Ends only touches that are down, so repeated calls send nothing more.
void FightDriver::Release() {
    InputState& input = Input::state();
    if (lookDown_) input.TouchEnd(kLookFinger);
    if (fireDown_) input.TouchEnd(kFireFinger);
    lookDown_ = fireDown_ = false;
}

std::string FightDriver::Figures() const {
    return Format("{0}: {1} shots, {2} hits", net::NetworkClient::Get().NickName(), shots_, hits_);
}

}  // namespace kora
