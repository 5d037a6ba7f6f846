#pragma once
// The crosshair's first version: the state the weapons, the movement and the damage logic set on it (shape,
// aim, crouch, shots, hits, blocking). Its shapes, sizes and fades come with the HUD feedback work.
#include "platform/engine/component.h"

namespace kora {

class gx_UCrosshair : public Component {
  public:
    // Shape ids the gun uses: 0 default, 1 knife, 2 shotgun, 3 grenade.
    static constexpr int kShapeCount = 4;
    static gx_UCrosshair* Instance();

    bool Block = false;  // while set, Show does nothing
    bool isAim = false;
    bool isCrouch = false;
    int currentCross = 0;
    float OnFireScaleRate = 0.1f;  // minimum seconds between two widenings
    bool Shown = true;
    int Hits = 0;       // hit markers flashed
    int Widenings = 0;  // shots that widened the crosshair

    void Change(int id);
    void Show(bool show);
    void OnFire();
    void OnAim(bool aim);
    void OnCrouch(bool crouch);
    void OnHit();

    void OnEnable() override;
    void OnDisable() override;

  private:
    float lastTimeFire_ = 0;
};

}  // namespace kora
