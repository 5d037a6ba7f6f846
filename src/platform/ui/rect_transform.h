#pragma once
// The rectangle of a UI object, laid out inside its parent's rectangle (the screen, or its camera's pixel
// rectangle, for a root canvas; the screen for an object whose parent has none). Screen pixels, origin
// bottom-left, y up.

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/rect_layout.h"

namespace kora {

class RectTransform : public Component {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100.0f, 100.0f};

    RectLayout layout() const { return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}; }
    // This rectangle relative to its own pivot (x, y are the negative pivot offsets).
    Rect rect() const;
    // This rectangle in screen pixels.
    Rect worldRect() const;
    // The rectangle this one is laid out in.
    Rect parentRect() const;
    Vector2 size() const;
    void SetSize(Vector2 size);

    bool ContainsScreenPoint(Vector2 screenPoint) const { return worldRect().Contains(screenPoint); }
    // A screen point relative to this rectangle's pivot.
    Vector2 ScreenToLocal(Vector2 screenPoint) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
};

// Helpers in the form UI code calls them; screen-space canvases only, so no camera.
struct RectTransformUtility {
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                   Vector2& localPoint) {
        localPoint = rect.ScreenToLocal(screenPoint);
        return true;
    }
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
        return rect.ContainsScreenPoint(screenPoint);
    }
};

}  // namespace kora
