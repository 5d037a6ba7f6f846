#pragma once
// The in-play HUD pieces the local player's own components draw into: health label and bar, and the
// full-screen damage overlay.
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
    Ref<Image> PlayerStateIcon;  // standing or crouched
};

}  // namespace kora
