#pragma once
// What a pointer handler is told about the pointer.

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class GameObject;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;          // since the previous sample of this pointer
    Vector2 pressPosition;  // where the pointer went down
    bool dragging = false;
    int clickCount = 0;
    Ref<GameObject> pointerEnter;    // the element under the pointer
    Ref<GameObject> pointerPress;    // the element that took the press
    Ref<GameObject> pointerDrag;     // the element that takes drags
    Ref<GameObject> pointerCurrent;  // the element under the pointer when this event was raised
};

}  // namespace kora
