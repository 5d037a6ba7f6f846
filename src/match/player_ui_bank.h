#pragma once
// The in-play HUD pieces the local player's own components draw into: health label and bar, the
// full-screen damage overlay, the held weapon's ammunition, the score bars, the clock and the weapon
// pick-up prompt. Its canvas is shown only while the local player has a body.
#include "platform/engine/component.h"
#include "platform/ui/canvas.h"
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
    Ref<Canvas> PlayerUICanvas;
    Ref<GameObject> TwoTeamsScoreboard;  // the two-team score bar
    Ref<GameObject> FFAScoreboard;       // the free-for-all score bar
    Ref<GameObject> PickUpUI;            // the weapon pick-up prompt
    Ref<GameObject> PickUpIconUI;        // its weapon icon (the image of its first child)
    Ref<GameObject> MaxKillsUI;
    Ref<GameObject> SpeakerIcon;
    Ref<Text> Team1ScoreText;
    Ref<Text> Team2ScoreText;
    Ref<Text> FFAScoreText;
    Ref<Text> TimeText;
    Ref<Text> PickUpText;
    Ref<GameObject> LoadoutUI;  // the weapon loadout strip

    // The held weapon's rounds; a knife shows "--" and "/ --" in white.
    void UpdateWeaponState(int bulletsLeft, int reserve, int bulletsPerClip, bool knife);
    Ref<Image> PlayerStateIcon;        // standing or crouched
    Ref<CanvasGroup> DamageIndicator;  // the arrow toward the last attacker
    Ref<GameObject> KillZoneUI;        // the out-of-bounds warning (a text child)
    Ref<Image> SniperScope;            // the full-screen scope picture (canvas group, distance text child)
};

}  // namespace kora
