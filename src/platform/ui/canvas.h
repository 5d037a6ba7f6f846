#pragma once
// The root of a drawn UI tree. Root canvases cover the screen and are stacked by sortingOrder (higher on
// top); a disabled canvas hides and disables its whole tree for pointers.
//
// A root canvas in `ScreenSpaceCamera` mode is bound to a camera: it covers that camera's pixel rectangle and
// lies on the plane `planeDistance` in front of it, facing it and filling its view, so a 3D effect or a
// scaled HUD can sit in the camera's world. Without an enabled camera it falls back to covering the screen.
// The presenter draws bound canvases before the overlays (overlays stay on top).

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Camera;

class Canvas : public Component {
  public:
    enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };

    int sortingOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;

    bool isRootCanvas() const;
    // The outermost canvas above (or on) this object.
    Canvas* rootCanvas();

    // The enabled camera this canvas is bound to; null for an overlay or when the camera is gone or disabled.
    Camera* boundCamera() const;
    // The pixels a root canvas covers: its camera's pixel rectangle, else the screen.
    Rect screenRect() const;
    // Where a point of the canvas (screen pixels) lies in the world, on the plane in front of the bound
    // camera; the point itself (z 0) for an overlay.
    Vector3 PlanePoint(Vector2 screenPoint) const;
    // World units per canvas pixel on that plane (1 for an overlay).
    float planeScale() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kora
