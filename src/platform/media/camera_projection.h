#pragma once
// Projection of one camera pose onto its render target, without any object around it: the maths behind
// Camera::WorldToScreenPoint and friends. Left-handed, the camera looks along its local +Z with +Y up.
// Viewport points run 0..1 across the camera's viewport rectangle; screen points are pixels of the target
// (origin bottom-left); the z of both is the distance in front of the camera (negative behind it).

#include "platform/engine/math.h"
#include "platform/engine/ray.h"

namespace kora {

struct CameraLens {
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};  // normalised viewport rectangle on the target
};

class CameraProjection {
  public:
    CameraProjection(const CameraLens& lens, Vector3 position, Quaternion rotation, int targetWidth,
                     int targetHeight);

    Rect pixelRect() const { return pixelRect_; }
    float aspect() const { return aspect_; }
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const {
        return ViewportToScreenPoint(WorldToViewportPoint(world));
    }
    // z of the input is the distance in front of the camera.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const {
        return ViewportToWorldPoint(ScreenToViewportPoint(screen));
    }
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    // Rays start on the near plane and pass through the point.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

  private:
    // Half extents of the view at distance 1 (perspective) or of the box (orthographic).
    Vector2 HalfExtent() const;

    CameraLens lens_;
    Vector3 position_;
    Quaternion rotation_;
    Rect pixelRect_;
    float aspect_ = 1;
};

}  // namespace kora
