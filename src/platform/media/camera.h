#pragma once
// A camera: lens, depth order, culling mask, viewport rectangle and an optional named render target. The
// presenter draws each enabled camera in depth order; headless, the projections are what the game reads.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/media/camera_projection.h"

namespace kora {

// What a camera clears before it draws: the skybox (drawn as the background colour, there is no sky yet),
// the background colour, only the depth (draws over the cameras before it) or nothing.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
  public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    float fieldOfView = 60.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    int cullingMask = -1;  // every layer
    Rect rect{0, 0, 1, 1};
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    // Name of a render target; empty draws to the screen. A target's size defaults to the screen's.
    std::string targetTexture;
    int targetWidth = 0;
    int targetHeight = 0;

    void OnEnable() override;
    void OnDisable() override;

    // The enabled camera tagged "MainCamera" with the greatest depth (first in enable order on a tie).
    static Camera* main();
    // The camera drawing to the screen last: the enabled screen camera with the greatest depth.
    static Camera* current();
    static void GetAllCameras(std::vector<Camera*>& out);
    static int allCamerasCount();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const { return Projection().aspect(); }
    Rect pixelRect() const { return Projection().pixelRect(); }

    Vector3 WorldToScreenPoint(Vector3 world) const { return Projection().WorldToScreenPoint(world); }
    Vector3 WorldToViewportPoint(Vector3 world) const { return Projection().WorldToViewportPoint(world); }
    Vector3 ViewportToWorldPoint(Vector3 viewport) const {
        return Projection().ViewportToWorldPoint(viewport);
    }
    Vector3 ScreenToWorldPoint(Vector3 screen) const { return Projection().ScreenToWorldPoint(screen); }
    Vector3 ScreenToViewportPoint(Vector3 screen) const { return Projection().ScreenToViewportPoint(screen); }
    Vector3 ViewportToScreenPoint(Vector3 viewport) const {
        return Projection().ViewportToScreenPoint(viewport);
    }
    Ray ScreenPointToRay(Vector3 screen) const { return Projection().ScreenPointToRay(screen); }
    Ray ViewportPointToRay(Vector3 viewport) const { return Projection().ViewportPointToRay(viewport); }

    CameraLens lens() const;
    CameraProjection Projection() const;
};

}  // namespace kora
