#pragma once
// The in-play HUD pieces the local player's own components draw into: health label and bar, the
// full-screen damage overlay and the held weapon's ammunition.
#include "platform/engine/component.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class gx_PlayerUIBank : public Component {
  public:
    static gx_PlayerUIBank* Instance();

    Ref<Text> HealthText;
    Ref<Image> HealthBar;
    Ref<CanvasGroup> DamageAlpha;
    Ref<Text> AmmoText;  // rounds in the magazine
    Ref<Text> ClipText;  // "/ reserve"
    Color AmmoColorLow = Color(1, 0.2f, 0.2f, 1);
    Color AmmoColorHigh = Color(1, 1, 1, 1);

    // The held weapon's rounds; a knife shows "--" and "/ --" in white.
    void UpdateWeaponState(int bulletsLeft, int reserve, int bulletsPerClip, bool knife);
    Ref<Image> PlayerStateIcon;        // standing or crouched
    Ref<CanvasGroup> DamageIndicator;  // the arrow toward the last attacker
    Ref<GameObject> KillZoneUI;        // the out-of-bounds warning (a text child)
};

}  // namespace kora
