#pragma once
// The match HUD's crosshair: it widens on each shot, narrows while aiming or crouching, takes the shape of
// the weapon (0 default, 1 knife, 2 shotgun, 3 grenade) and flashes a hit marker when the local player's shot
// hurts someone.
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "player/crosshair_info.h"

namespace kora {

class gx_UCrosshair : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_UCrosshair)
    static gx_UCrosshair* Instance();

    float ScaleLerp = 5;
    float RotationSpeed = 2;
    float OnFireScaleRate = 0.1f;  // minimum seconds between two widenings
    float OnCrouchReduce = 8;
    float Duration = 1.0f;
    float IncreaseAmount = 25;
    Color HitMarkerColor = Color::white;
    std::vector<Ref<gx_UCrosshairInfo>> Crosshairs;
    Ref<RectTransform> RootContent;
    Ref<RectTransform> HitMarkerRoot;
    bool Block = false;  // while set, Show does nothing
    Vector2 InitSizeDelta;
    bool isAim = false;
    bool isCrouch = false;
    int currentCross = 0;
    Vector3 InitialPosition;
    Quaternion InitialRotation;
    float lastTimeFire = 0;
    Ref<CanvasGroup> m_HitAlpha;
    Ref<CanvasGroup> CrossAlpha;
    Vector2 defaultHitSize;
    float hitDuration = 1;

    bool Shown = true;  // the root shows
    int Hits = 0;       // hit markers flashed
    int Widenings = 0;  // shots that widened the crosshair

    void Change(int id);
    void Show(bool show);
    void OnFire();
    void OnAim(bool aim);
    void OnCrouch(bool crouch);
    void OnHit();
    void Reset();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    gx_UCrosshairInfo* Current() const;
    bool CurrentIsStatic() const;
    // One step of the hit-marker animation while it runs.
    void StepHitMarker(float dt);
};

}  // namespace kora
