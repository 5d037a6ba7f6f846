#pragma once
// The HUD's short-lived entries (feed lines, multiple-kill rows) end alike: shown for a while, then faded out
// by their canvas group at one alpha a second, then destroyed.

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/ui/canvas_group.h"

namespace kora {

class GameObject;

// Run as a sequence of a component on `entry`: it stops with that component. A missing group skips the fade.
Sequence ShowThenFadeOut(GameObject& entry, Ref<CanvasGroup> group, float showTime);

}  // namespace kora
