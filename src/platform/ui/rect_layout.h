#pragma once
// Anchored rectangle maths of the UI, in screen pixels with the origin at the bottom-left and y up (the same
// space as touches). A child rectangle is placed inside its parent's: the anchors are fractions of the parent
// rectangle, sizeDelta is the size beyond the anchored span, and anchoredPosition moves the pivot away from
// the anchor point that the pivot interpolates. Rectangles are axis-aligned: rotation and scale are not
// applied to UI layout.

#include "platform/engine/math.h"

namespace kora {

struct RectLayout {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    // The rectangle in the parent's space (absolute screen pixels when the parent's is).
    Rect Place(const Rect& parent) const;
    // Where the pivot ends up.
    Vector2 PivotPoint(const Rect& parent) const;
    // A point of the parent's space relative to this rectangle's pivot, as local UI code reads it.
    Vector2 ToLocal(const Rect& parent, Vector2 point) const;
    // Sets sizeDelta so the placed rectangle has `size`, keeping the anchors.
    void SetSize(const Rect& parent, Vector2 size);
};

}  // namespace kora
