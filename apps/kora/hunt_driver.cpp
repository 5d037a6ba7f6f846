/*
 * Plays one player by putting fingers on the touch controls, with a finger each for stick, look,
 * fire, jump, kit and action. Step runs once per frame: it makes sure the controls are found, lets
 * Plan renew the target, goal and path at intervals, and then hands the current corner and the
 * view of the target to Look, Fire and Legs. The path and its corner index carry over from frame
 * to frame, and CheckStuck can bring the next plan forward. A flag per finger records whether it
 * is down; each press and lift has to keep its flag in step, since Release lifts only flagged
 * fingers.
 */
#include "hunt_driver.h"

#include <algorithm>
#include <cmath>

#include "match/game_manager.h"
#include "modes/action_button.h"
#include "platform/engine/find.h"
#include "platform/engine/log.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/camera.h"
#include "platform/media/screen.h"
#include "platform/nav/nav_mesh.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/crosshair.h"
#include "player/first_person_controller.h"
#include "player/joystick.h"
#include "player/player_settings.h"
#include "player/touch_bloquer.h"
#include "player/touch_helper.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {

namespace {

constexpr float kRad = 57.29578f;
constexpr float kCornerReached = 0.6f;  // metres (flat) at which the legs take the next corner
constexpr float kWalkInput = 0.7f;      // stick reach that walks; beyond 0.8 forward runs

// Heading in degrees, 0 along +z and 90 along +x, so the direction (1, 0, 0) gives 90.
float Yaw(Vector3 d) {
    return std::atan2(d.x, d.z) * kRad;
}

// Degrees above the horizon, positive upward. The clamp keeps a y that rounding pushed just past 1
// from making asin return NaN.
float Pitch(Vector3 d) {
    return std::asin(std::clamp(d.normalized().y, -1.0f, 1.0f)) * kRad;
}

// Length without the height, so distances to corners and goals ignore stairs and the offset of a
// body's origin.
float Flat(Vector3 d) {
    return Vector2(d.x, d.z).magnitude();
}

// A body can have many colliders; comparing roots treats a hit on any of them as a hit on the same
// player. Null when nothing was hit.
Transform* RootOf(const RaycastHit& hit) {
    return hit.collider() != nullptr ? &hit.collider()->transform().root() : nullptr;
}

// Everybody is an enemy in a one-team mode, and so is anyone when either side is Team::All;
// otherwise only a different team counts.
bool IsEnemy(gx_GameManager& gm, const gx_PlayerSettings& mine, const gx_PlayerSettings& other) {
    if (gm.isOneTeamMode()) return true;
    return mine.m_Team == Team::All || other.m_Team == Team::All || mine.m_Team != other.m_Team;
}

}  // namespace

// The order matters: last frame's taps are lifted first, a new life resets the plan before the
// plan is checked, and aim and legs come last because they use its result.
void HuntDriver::Step() {
    gx_GameManager* gm = gx_GameManager::Instance();
    GameObject* me = gm != nullptr ? gm->OurPlayer.get() : nullptr;
    auto* settings = me != nullptr ? me->GetComponent<gx_PlayerSettings>() : nullptr;
    Camera* camera = settings != nullptr ? settings->PlayerCamera.get() : nullptr;
    if (jumpDown_) {  // a tap: down one frame, up the next
        touch_.Up(kJumpFinger);
        jumpDown_ = false;
    }
    if (kitDown_) {
        touch_.Up(kKitFinger);
        kitDown_ = false;
    }
    // Without a live camera or usable controls nothing may stay pressed. Clearing body_ makes the
    // next playable frame count as a new life, and the zeroed lastShots_ lets shots from fresh
    // guns count in full.
    if (camera == nullptr || !camera->isActiveAndEnabled() || !FindControls()) {
        Release();
        lastShots_ = 0;
        body_ = nullptr;
        return;
    }
    if (!objectivesLooked_) {
        // Set before the search, so a scene without objectives or an action button is not searched
        // again every frame.
        objectivesLooked_ = true;
        objectives_ = ObjectivePicker::ForScene(mode);
        gx_ActionButton* button = FindObjectOfType<gx_ActionButton>(true);
        Transform* t = button != nullptr ? button->transform().Find("Action") : nullptr;
        action_ = t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    }
    CountShots(*me);
    const float now = Time::time();
    if (body_.get() != me) {  // a new life: plan at once
        body_ = me;
        // Being due now makes Plan run a few lines below, in this same Step.
        nextPlan_ = now;
        checkAt_ = now + 1;
        checkFrom_ = me->transform().position();
        target_ = nullptr;
        roamTo_ = nullptr;
        goal_ = ObjectiveGoal();
        Action(false);
        // kitTapped_ is not cleared with a new life, so once a kit has been called, later lives do
        // not call another.
        if (!kitTapped_ && (walk || fight)) TapKit();
    }
    if (now >= nextPlan_) {
        nextPlan_ = now + kPlanEvery;
        Plan(*me);
    }

    const Vector3 at = me->transform().position();
    Transform* enemy = target_.get();
    const Vector3 chest = enemy != nullptr ? enemy->position() + Vector3(0, kChestHeight, 0) : Vector3();
    const bool seen = enemy != nullptr && InSight(*camera, chest);
    // NextCorner moves corner_ forward, so it is asked once per frame and both the view and the
    // legs get the same corner.
    const Vector3 corner = NextCorner(at);

    const auto* controller = me->GetComponent<gx_FirstPersonController>();
    const float sensitivity = controller != nullptr ? controller->m_MouseLook.XSensitivity : 2;
    const Vector3 eye = camera->transform().position();
    // A visible enemy takes the view before the path does. The legs can still follow the path,
    // because they convert its direction to the player's own axes.
    if (fight && seen) {
        Look(*camera, chest, sensitivity);
    } else if (walk && Flat(corner - at) > kCornerReached) {
        // The corner is lifted to eye height, which keeps the view level while walking.
        Look(*camera, Vector3(corner.x, eye.y, corner.z), sensitivity);
    } else if (lookDown_) {
        touch_.Up(kLookFinger);
        lookDown_ = false;
    }
    // Called every frame, also with false, because that is what lifts the finger once the enemy
    // leaves the crosshair.
    Fire(fight && OnEnemyBody(*me, *camera));

    if (!walk) return;
    const bool stand = goal_.active && goal_.stand && Flat(goal_.at - at) < ObjectivePicker::kStandWithin;
    Action(objectives_ && objectives_->HoldAction());
    // Circling is kept for the plain hunt; with an active objective the legs go on toward it even
    // when an enemy is near.
    Legs(*me, corner, !goal_.active && seen && Flat(enemy->position() - at) < kCircleWithin, stand);
    if (stand) {  // standing on purpose is not being stuck
        checkAt_ = now + 1;
        checkFrom_ = at;
        return;
    }
    CheckStuck(at);
}

// Looks up only the controls whose references are empty, so it is cheap once all are found and
// finds them again after they are destroyed. Jump and kit may be missing; the stick must be
// active, and the fire button and a free spot for the look finger are required.
bool HuntDriver::FindControls() {
    if (!stick_) {
        gx_Joystick* stick = FindObjectOfType<gx_Joystick>();
        stick_ = stick != nullptr ? stick->GetComponent<RectTransform>() : nullptr;
    }
    if (!jump_) {
        gx_TouchHelper* hub = gx_TouchHelper::Instance();
        Transform* t = hub != nullptr ? hub->transform().root().Find("Jump") : nullptr;
        jump_ = t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    }
    if (!kit_) {
        gx_TouchHelper* hub = gx_TouchHelper::Instance();
        Transform* t = hub != nullptr ? hub->transform().root().Find("Kit") : nullptr;
        kit_ = t != nullptr ? t->GetComponent<RectTransform>() : nullptr;
    }
    if (!fire_ || !lookStartFound_) {
        const std::vector<gx_TouchBloquer*> zones = FindObjectsOfType<gx_TouchBloquer>();
        for (gx_TouchBloquer* z : zones)
            if (z->gameObject().name() == "Fire") fire_ = z->GetComponent<RectTransform>();
        // The look finger goes down where no control would take it.
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        // Tries places near the middle first: on a 1000 by 500 screen the first is (600, 250),
        // then (500, 250). The first one outside every zone's rectangle is kept.
        for (float fy : {0.5f, 0.6f, 0.4f, 0.7f, 0.3f})
            for (float fx : {0.6f, 0.5f, 0.7f, 0.4f}) {
                if (lookStartFound_) break;
                const Vector2 p(w * fx, h * fy);
                bool free = true;
                for (gx_TouchBloquer* z : zones)
                    if (auto* rect = z->GetComponent<RectTransform>();
                        rect != nullptr && rect->ContainsScreenPoint(p))
                        free = false;
                if (free) {
                    lookStart_ = p;
                    lookStartFound_ = true;
                }
            }
    }
    const gx_Joystick* stick = stick_ ? stick_->GetComponent<gx_Joystick>() : nullptr;
    return stick != nullptr && stick->isActiveAndEnabled() && fire_ && lookStartFound_;
}

// Adds up the shots of all the player's guns, inactive ones included, so changing weapons does not
// disturb the total.
void HuntDriver::CountShots(GameObject& me) {
    int shots = 0;
    if (auto* guns = me.GetComponentInChildren<gx_GunManager>(true))
        for (const auto& r : guns->AllGuns)
            if (const gx_Gun* g = r.get()) shots += g->Shots;
    // Only growth counts: from 12 to 15 adds 3, while a drop to 0 adds nothing and becomes the new
    // base. hits_ is copied below rather than added, as the crosshair keeps its own count.
    shots_ += std::max(0, shots - lastShots_);
    lastShots_ = shots;
    if (const gx_UCrosshair* cross = gx_UCrosshair::Instance()) hits_ = cross->Hits;
}

// Chooses the target, the place to walk to and the path there. An active objective outranks the
// nearest enemy, and an enemy outranks roaming, but target_ is set in all cases so the arms can
// fight on the way. The manager is used unchecked because Step has already found it.
void HuntDriver::Plan(GameObject& me) {
    gx_GameManager& gm = *gx_GameManager::Instance();
    const auto* mine = me.GetComponent<gx_PlayerSettings>();
    const Vector3 at = me.transform().position();
    // The nearest living enemy; the registry's order breaks ties, so every run picks alike.
    Transform* best = nullptr;
    float bestDistance = 0;
    for (const SceneActors& actor : gm.OthersActorsInScene) {
        Transform* t = actor.Actor.get();
        if (!actor.isAlive || t == nullptr || !t->gameObject().activeInHierarchy()) continue;
        const auto* other = t->GetComponent<gx_PlayerSettings>();
        if (mine == nullptr || other == nullptr || !IsEnemy(gm, *mine, *other)) continue;
        const float distance = (t->position() - at).magnitude();
        if (best != nullptr && distance >= bestDistance) continue;
        best = t;
        bestDistance = distance;
    }
    target_ = best;
    goal_ = objectives_ && walk && mine != nullptr ? objectives_->Pick(me, mine->m_Team) : ObjectiveGoal();
    Vector3 goal;
    if (goal_.active) {
        goal = goal_.at;
        roamTo_ = nullptr;
    } else if (best != nullptr) {
        goal = best->position();
        roamTo_ = nullptr;
    } else {
        // Nobody to hunt: walk from spawn point to spawn point.
        Transform* roam = roamTo_.get();
        // A new spawn point is drawn only when there is none yet or the player is within 2 m of
        // it, so renewed plans keep the same destination. With no spawn points the goal is the
        // player's own place.
        if ((roam == nullptr || Flat(roam->position() - at) < 2) && !gm.AllSpawnPoints.empty()) {
            const int n = static_cast<int>(gm.AllSpawnPoints.size());
            roamTo_ = gm.AllSpawnPoints[static_cast<size_t>(Random::Range(0, n))];
            roam = roamTo_.get();
        }
        goal = roam != nullptr ? roam->position() : at;
    }
    // The index belongs to the old path. Corners already underfoot on the new one are passed by
    // NextCorner.
    corner_ = 0;
    if (!NavMesh::CalculatePath(at, goal, NavMesh::AllAreas, path_) || path_.corners.empty()) {
        // Off the mesh (a roof, a ladder): straight at the goal.
        path_.corners.clear();
        path_.corners.push_back(goal);
    }
}

// Skips corners already reached but stops at the last, so the legs keep a destination. An empty
// path returns the player's own position, which Legs turns into a centred stick.
Vector3 HuntDriver::NextCorner(Vector3 from) {
    while (corner_ + 1 < path_.corners.size() && Flat(path_.corners[corner_] - from) < kCornerReached)
        ++corner_;
    return corner_ < path_.corners.size() ? path_.corners[corner_] : from;
}

bool HuntDriver::InSight(const Camera& camera, Vector3 chest) const {
    const Vector3 eye = camera.transform().position();
    const Vector3 to = chest - eye;
    const float distance = to.magnitude();
    RaycastHit hit;
    // The distance check avoids dividing by zero. The ray runs 1 m past the chest point so that it
    // can still meet a collider lying a little behind it; a wall in between is hit first and fails
    // the root test.
    return distance > 0.01f && Physics::Raycast(eye, to / distance, hit, distance + 1) &&
           RootOf(hit) == target_.get();
}

// Tests what the crosshair is on, not the chosen target, so any enemy who crosses it is shot at.
// Only colliders tagged BodyPart count, and the player's own body is excluded.
bool HuntDriver::OnEnemyBody(GameObject& me, const Camera& camera) const {
    const Transform& ct = camera.transform();
    const auto* guns = me.GetComponentInChildren<gx_GunManager>(true);
    const gx_Gun* gun = guns != nullptr ? guns->CurrentGun.get() : nullptr;
    // With a knife in hand the ray is cut to kKnifeRange, so the button is not held for an enemy
    // out of reach.
    const float range = gun != nullptr && gun->Type == GunType::Knife ? kKnifeRange : kFireRange;
    RaycastHit hit;
    if (!Physics::Raycast(ct.position(), ct.forward(), hit, range) || hit.collider() == nullptr ||
        !hit.collider()->gameObject().CompareTag("BodyPart"))
        return false;
    const Transform* root = RootOf(hit);
    const auto* other = root != nullptr ? root->GetComponent<gx_PlayerSettings>() : nullptr;
    const auto* mine = me.GetComponent<gx_PlayerSettings>();
    return other != nullptr && mine != nullptr && root != &me.transform() &&
           IsEnemy(*gx_GameManager::Instance(), *mine, *other);
}

void HuntDriver::Legs(GameObject& me, Vector3 toward, bool close, bool stand) {
    RectTransform* stick = stick_.get();
    // The first frame only puts the finger on the stick; steering starts with the next one.
    if (!stickDown_) {
        touch_.GrabStick(kStickFinger, *stick);
        stickDown_ = true;
        return;
    }
    const float now = Time::time();
    // The side is kept for 1.5 to 3 seconds, so circling and detours go one way for a while
    // instead of trembling.
    if (now >= nextSide_) {
        side_ = Random::Range(0, 2) == 0 ? -1.0f : 1.0f;
        nextSide_ = now + Random::Range(1.5f, 3.0f);
    }
    Vector2 input;
    if (stand) {
        input = Vector2::zero;
    } else if (now < detourUntil_) {
        input = Vector2(side_, 0.3f);
    } else if (close) {
        input = Vector2(side_ * kWalkInput, 0);  // circle the enemy while the arms work
    } else {
        const Vector3 at = me.transform().position();
        // The stick is relative to where the player faces: for a player facing +x, a corner toward
        // +z lies to the left, so the stick goes left.
        const Vector3 local = me.transform().InverseTransformDirection(toward - at);
        const Vector2 flat(local.x, local.z);
        // Too short to give a direction; centring the stick also avoids normalizing a vector near
        // zero.
        if (flat.magnitude() < 0.05f) {
            input = Vector2::zero;
        } else {
            const Transform* enemy = target_.get();
            // Runs when there is no enemy or the enemy is farther than kRunBeyond, and otherwise
            // walks at 0.7 of the stick's reach.
            const bool run = enemy == nullptr || Flat(enemy->position() - at) > kRunBeyond;
            input = flat.normalized() * (run ? 1.0f : kWalkInput);
        }
    }
    touch_.Steer(kStickFinger, *stick, input);
}

// Compares positions about one second apart. A player who moved less than kStuckDistance jumps if
// there is a jump button, steps aside for 0.6 seconds and plans again in the next Step.
void HuntDriver::CheckStuck(Vector3 at) {
    const float now = Time::time();
    if (now < checkAt_) return;
    if (Flat(at - checkFrom_) < kStuckDistance) {
        if (RectTransform* jump = jump_.get()) {
            touch_.Press(kJumpFinger, *jump);
            jumpDown_ = true;
        }
        detourUntil_ = now + 0.6f;
        nextPlan_ = now;
    }
    checkAt_ = now + 1;
    checkFrom_ = at;
}

// Drags the look finger so the view turns toward a point, by at most kMaxTurnPerMove degrees on
// each axis per move. It is called again each frame until the rest of the turn is done.
void HuntDriver::Look(const Camera& camera, Vector3 at, float sensitivity) {
    const Transform& ct = camera.transform();
    const Vector3 to = at - ct.position();
    if (to.magnitude() < 0.01f) return;
    // DeltaAngle takes the short way round: from 170 to -170 degrees it gives 20, not -340.
    const float yaw =
        std::clamp(Mathf::DeltaAngle(Yaw(ct.forward()), Yaw(to)), -kMaxTurnPerMove, kMaxTurnPerMove);
    const float pitch = std::clamp(Pitch(to) - Pitch(ct.forward()), -kMaxTurnPerMove, kMaxTurnPerMove);
    const float frame = std::max(Time::deltaTime(), 1e-4f);
    // A drag needs a starting place, so the first frame only sets the finger down.
    if (!lookDown_) {
        touch_.Down(kLookFinger, lookStart_);
        lookDown_ = true;
        return;
    }
    const Vector2 next = touch_.LookTarget(kLookFinger, yaw, pitch, sensitivity, frame);
    const bool onScreen = next.x > 1 && next.y > 1 && next.x < static_cast<float>(Screen::width()) - 1 &&
                          next.y < static_cast<float>(Screen::height()) - 1;
    if (!onScreen) {  // lifted and set down again before the finger leaves the screen
        touch_.Up(kLookFinger);
        lookDown_ = false;
        return;
    }
    // One move every other frame: the view shows a move a frame later, so each move is judged by its result.
    moved_ = !moved_;
    if (moved_) touch_.Look(kLookFinger, yaw, pitch, sensitivity, frame);
}

// Acts only when the wish changes. If the button is gone, fireDown_ stays false and the press is
// tried again next frame.
void HuntDriver::Fire(bool hold) {
    if (hold == fireDown_) return;
    if (!hold) {
        touch_.Up(kFireFinger);
        fireDown_ = false;
        return;
    }
    if (RectTransform* button = fire_.get()) {
        touch_.Press(kFireFinger, *button);
        fireDown_ = true;
    }
}

void HuntDriver::TapKit() {
    RectTransform* button = kit_.get();
    if (button == nullptr) return;
    touch_.Press(kKitFinger, *button);
    // This flag makes the next Step lift the finger, which completes the tap.
    kitDown_ = true;
    kitTapped_ = true;
    Debug::Log(Format("{0} calls a kit drop", net::NetworkClient::Get().NickName()));
}

void HuntDriver::Action(bool hold) {
    if (hold == actionDown_) return;
    if (!hold) {
        touch_.Up(kActionFinger);
        actionDown_ = false;
        return;
    }
    // The button is pressed only while it is shown. Until then actionDown_ stays false, so a held
    // wish takes effect in the first frame the button appears.
    if (RectTransform* button = action_.get();
        button != nullptr && button->gameObject().activeInHierarchy()) {
        touch_.Press(kActionFinger, *button);
        actionDown_ = true;
    }
}

// May be called repeatedly, since with the flags cleared it lifts nothing twice. The next playable
// Step then takes hold of the stick and the screen afresh.
void HuntDriver::Release() {
    if (actionDown_) touch_.Up(kActionFinger);
    if (lookDown_) touch_.Up(kLookFinger);
    if (fireDown_) touch_.Up(kFireFinger);
    if (stickDown_) touch_.Up(kStickFinger);
    if (jumpDown_) touch_.Up(kJumpFinger);
    if (kitDown_) touch_.Up(kKitFinger);
    lookDown_ = fireDown_ = stickDown_ = jumpDown_ = kitDown_ = actionDown_ = false;
}

std::string HuntDriver::Figures(float walked, int kills, int deaths) const {
    return Format("{0}: walked {1} m, {2} shots, {3} hits, {4} kills, {5} deaths",
                  net::NetworkClient::Get().NickName(), static_cast<int>(std::lround(walked)), shots_, hits_,
                  kills, deaths);
}

}  // namespace kora
