#pragma once
// Alpha, interactivity and pointer blocking for a subtree. Groups multiply their alpha and AND their flags
// down the tree, up to a group that ignores its parents; disabled groups count for nothing.
// Pointer rule: an element under a group that does not block raycasts is transparent to pointers; one under a
// non-interactable group still catches the pointer but receives no pointer event.

#include "platform/engine/component.h"

namespace kora {

class GameObject;

struct CanvasGroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined state of the groups on `object` and above it.
    static CanvasGroupState Resolve(const GameObject& object);
};

}  // namespace kora
