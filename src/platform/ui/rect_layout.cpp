#include "platform/ui/rect_layout.h"

namespace kora {

Rect RectLayout::Place(const Rect& parent) const {
    const float spanW = (anchorMax.x - anchorMin.x) * parent.width;
    const float spanH = (anchorMax.y - anchorMin.y) * parent.height;
    const float width = spanW + sizeDelta.x;
    const float height = spanH + sizeDelta.y;
    const Vector2 p = PivotPoint(parent);
    return Rect(p.x - pivot.x * width, p.y - pivot.y * height, width, height);
}

Vector2 RectLayout::PivotPoint(const Rect& parent) const {
    // The anchor reference moves with the pivot across the anchored span, so stretching anchors keep the
    // pivot at the same fraction of the span.
    const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
    const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
    return Vector2(parent.x + ax * parent.width + anchoredPosition.x,
                   parent.y + ay * parent.height + anchoredPosition.y);
}

Vector2 RectLayout::ToLocal(const Rect& parent, Vector2 point) const {
    return point - PivotPoint(parent);
}

void RectLayout::SetSize(const Rect& parent, Vector2 size) {
    sizeDelta = Vector2(size.x - (anchorMax.x - anchorMin.x) * parent.width,
                        size.y - (anchorMax.y - anchorMin.y) * parent.height);
}

}  // namespace kora
