#pragma once
// A scripted headless player: the legs (`--wander`) and the arms (`--fight`) of a thumb on the touch
// controls.
//
// Every half second it takes the nearest living enemy from the game manager's registry (anyone in a
// free-for-all) and plans a path to it on the navmesh. Each frame the legs steer the movement stick toward
// the path's next corner (running while the enemy is more than 15 m away, circling it when close and in
// sight) and tap jump when the body got less than 0.3 m in a second; with nobody to hunt they walk to spawn
// points. The view turns toward the corner, or toward the enemy's chest while a camera ray reaches it, and
// the arms hold the fire button while the camera's own ray meets an enemy body part in range. Once, on the
// first life, it taps the kit button to call a drop.
//
// On a map with objectives the mode plays (ObjectivePicker: flags, bomb sites, capture bases) the legs go
// for the objective instead, the arms still aim and fire at the nearest enemy in sight on the way; at a
// site or base the legs stand, and the action button is held while the objective asks for it.
//
// It acts only through the touch driver (fingers at the controls' places) and decides only from game state
// and the runtime's seeded generator, so a --fast run repeats for a seed.
#include <memory>
#include <string>

#include "objective_picker.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/nav/nav_mesh_hit.h"
#include "platform/ui/rect_transform.h"
#include "support/touch_driver.h"

namespace kora {

class Camera;
class GameObject;
class Transform;

class HuntDriver {
  public:
    static constexpr float kPlanEvery = 0.5f;      // seconds between target and path choices
    static constexpr float kRunBeyond = 15;        // metres to the enemy beyond which the legs run
    static constexpr float kCircleWithin = 8;      // metres to an enemy in sight within which the legs circle
    static constexpr float kStuckDistance = 0.3f;  // metres in a second that count as stuck
    static constexpr float kFireRange = 60;        // metres a gun is fired at
    static constexpr float kKnifeRange = 2.5f;     // and a knife
    static constexpr float kChestHeight = 1.2f;    // above the body's origin
    static constexpr float kMaxTurnPerMove = 6;    // degrees, so the view swings like a thumb, not a snap
    static constexpr int kLookFinger = 1, kFireFinger = 2, kStickFinger = 8, kJumpFinger = 9, kKitFinger = 7,
                         kActionFinger = 6;

    HuntDriver() { path_.corners.reserve(64); }

    bool walk = false;   // the legs: stick and jump
    bool fight = false;  // the arms: aim at enemies in sight and fire
    std::string mode;    // the room's game mode, which decides the objectives played

    // One frame of play; call it once per frame while the map is loaded.
    void Step();
    // Lifts every finger (death, round end).
    void Release();
    // "<nick>: walked N m, S shots, H hits, K kills, D deaths".
    std::string Figures(float walked, int kills, int deaths) const;

  private:
    bool FindControls();
    void CountShots(GameObject& me);
    void Plan(GameObject& me);
    Vector3 NextCorner(Vector3 from);
    bool InSight(const Camera& camera, Vector3 chest) const;
    bool OnEnemyBody(GameObject& me, const Camera& camera) const;
    void Legs(GameObject& me, Vector3 toward, bool close, bool stand);
    void CheckStuck(Vector3 at);
    void Look(const Camera& camera, Vector3 at, float sensitivity);
    void Fire(bool hold);
    void TapKit();
    void Action(bool hold);

    TouchDriver touch_;
    Ref<RectTransform> stick_, jump_, fire_, kit_, action_;
    Vector2 lookStart_;
    bool lookStartFound_ = false;
    bool lookDown_ = false, fireDown_ = false, stickDown_ = false, jumpDown_ = false;
    bool moved_ = false;
    bool kitDown_ = false, kitTapped_ = false;
    bool actionDown_ = false;

    std::unique_ptr<ObjectivePicker> objectives_;
    bool objectivesLooked_ = false;  // the map's objectives are looked up once
    ObjectiveGoal goal_;

    Ref<Transform> target_;  // the enemy hunted, none while nobody is
    Ref<Transform> roamTo_;  // the spawn point walked to while nobody is hunted
    Ref<GameObject> body_;   // the body the plan and the stuck check are for
    NavMeshPath path_;
    size_t corner_ = 0;
    float nextPlan_ = 0;
    float checkAt_ = 0;
    Vector3 checkFrom_;
    float detourUntil_ = 0;  // after getting stuck: sideways for a moment
    float side_ = 1;         // which way the legs circle or step aside
    float nextSide_ = 0;

    int shots_ = 0, lastShots_ = 0, hits_ = 0;
};

}  // namespace kora
