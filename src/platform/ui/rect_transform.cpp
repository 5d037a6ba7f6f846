/*
 * Computes rectangles on demand: worldRect places the layout inside parentRect, which asks the
 * parent's worldRect in turn. The recursion ends at a root canvas or at an object whose parent has
 * no RectTransform. Nothing is cached, so field changes show at the next call, and each call costs
 * a walk up the hierarchy.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_screen.h"

namespace kora {

Rect RectTransform::parentRect() const {
    if (Canvas* canvas = GetComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas())
        return canvas->screenRect();
    Transform* parent = transform().parent();
    RectTransform* parentRt =
        parent != nullptr ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
    return parentRt != nullptr ? parentRt->worldRect() : UiScreen::Current().rect();
}

Rect RectTransform::worldRect() const {
    // A root canvas covers the screen (or its camera's rectangle) whatever its own layout says.
    if (Canvas* canvas = GetComponent<Canvas>(); canvas != nullptr && canvas->isRootCanvas())
        return canvas->screenRect();
    return layout().Place(parentRect());
}

Rect RectTransform::rect() const {
    Rect w = worldRect();
    // With a centred pivot, a 200 by 100 rectangle gives (-100, -50, 200, 100).
    return Rect(-pivot.x * w.width, -pivot.y * w.height, w.width, w.height);
}

Vector2 RectTransform::size() const {
    Rect w = worldRect();
    return Vector2(w.width, w.height);
}

void RectTransform::SetSize(Vector2 size) {
    RectLayout l = layout();
    l.SetSize(parentRect(), size);
    // The layout is a copy, so the result has to be written back. With anchors spanning a parent
    // 800 wide, asking for a width of 600 stores -200.
    sizeDelta = l.sizeDelta;
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    Rect w = worldRect();
    // The pivot is taken from worldRect, not from the layout, so a root canvas measures from the
    // rectangle it really covers.
    return screenPoint - Vector2(w.x + pivot.x * w.width, w.y + pivot.y * w.height);
}

int RectTransform::GetSiblingIndex() const {
    return transform().GetSiblingIndex();
}
void RectTransform::SetSiblingIndex(int index) {
    transform().SetSiblingIndex(index);
}
void RectTransform::SetAsLastSibling() {
    transform().SetAsLastSibling();
}
void RectTransform::SetAsFirstSibling() {
    transform().SetAsFirstSibling();
}

KORA_COMPONENT(RectTransform) {
    d.Field("anchorMin", &RectTransform::anchorMin);
    d.Field("anchorMax", &RectTransform::anchorMax);
    d.Field("pivot", &RectTransform::pivot);
    d.Field("anchoredPosition", &RectTransform::anchoredPosition);
    d.Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace kora
