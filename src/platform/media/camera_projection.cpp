/*
 * Converts points between world, viewport and screen space for one fixed pose and target size. The
 * constructor derives the clipped pixel rectangle and the aspect once. HalfExtent turns the lens
 * into view half sizes shared by both directions, which is what lets ViewportToWorldPoint reverse
 * WorldToViewportPoint. Screen conversions are a linear map over the pixel rectangle.
 */
#include "platform/media/camera_projection.h"

namespace kora {
namespace {

// Keeps the perspective divide finite for points on the camera plane, where the projection has no value:
// they land far outside the view instead of turning into NaN that would poison layouts downstream.
constexpr float kMinDepth = 1e-6f;

// Keeps the sign of z, so a point just behind the camera stays behind; exactly 0 counts as in
// front.
float SafeDepth(float z) {
    if (Mathf::Abs(z) >= kMinDepth) return z;
    return z < 0 ? -kMinDepth : kMinDepth;
}

}  // namespace

CameraProjection::CameraProjection(const CameraLens& lens, Vector3 position, Quaternion rotation,
                                   int targetWidth, int targetHeight)
    : lens_(lens), position_(position), rotation_(rotation.normalized()) {
    float w = static_cast<float>(targetWidth > 0 ? targetWidth : 1);
    float h = static_cast<float>(targetHeight > 0 ? targetHeight : 1);
    // The viewport rectangle is clipped to the target, as a presenter would draw it.
    float x0 = Mathf::Clamp01(lens.rect.x), y0 = Mathf::Clamp01(lens.rect.y);
    // Both edges are clamped before subtracting, so the part outside is cut off, not shifted: x
    // -0.25 with width 0.75 on 800 pixels becomes 0 to 400.
    float x1 = Mathf::Clamp01(lens.rect.x + lens.rect.width),
          y1 = Mathf::Clamp01(lens.rect.y + lens.rect.height);
    pixelRect_ = Rect(x0 * w, y0 * h, Mathf::Max(x1 - x0, 0.0f) * w, Mathf::Max(y1 - y0, 0.0f) * h);
    aspect_ = pixelRect_.height > 0 ? pixelRect_.width / pixelRect_.height : 1.0f;
    // An empty rectangle falls back to a square aspect, which keeps the half width from becoming a
    // zero divisor.
    if (aspect_ <= 0) aspect_ = 1.0f;
}

Vector2 CameraProjection::HalfExtent() const {
    if (lens_.orthographic) return {lens_.orthographicSize * aspect_, lens_.orthographicSize};
    // A 90 degree view gives tan 45 = 1, one unit up and down at distance 1; aspect 2 makes the
    // half width 2.
    float halfHeight = Mathf::Tan(lens_.fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {halfHeight * aspect_, halfHeight};
}

Matrix4x4 CameraProjection::projectionMatrix() const {
    if (lens_.orthographic) {
        Vector2 e = HalfExtent();
        return Matrix4x4::Ortho(-e.x, e.x, -e.y, e.y, lens_.nearClipPlane, lens_.farClipPlane);
    }
    return Matrix4x4::Perspective(lens_.fieldOfView, aspect_, lens_.nearClipPlane, lens_.farClipPlane);
}

Matrix4x4 CameraProjection::worldToCameraMatrix() const {
    // Unit scale keeps the matrix a pure rotation and translation.
    return Matrix4x4::TRS(position_, rotation_, Vector3::one).inverse();
}

Vector3 CameraProjection::WorldToViewportPoint(Vector3 world) const {
    Vector3 local = Quaternion::Inverse(rotation_) * (world - position_);
    Vector2 e = HalfExtent();
    // Perspective shrinks with distance: at 90 degrees and aspect 1, local (1, 0, 2) gives nx 0.5
    // and viewport x 0.75. An orthographic view does not divide by depth.
    float depth = lens_.orthographic ? 1.0f : SafeDepth(local.z);
    float nx = local.x / (depth * e.x);
    float ny = local.y / (depth * e.y);
    // Returns the unadjusted z, so callers can still tell a point behind the camera by its sign.
    return {0.5f + 0.5f * nx, 0.5f + 0.5f * ny, local.z};
}

Vector3 CameraProjection::ViewportToWorldPoint(Vector3 viewport) const {
    Vector2 e = HalfExtent();
    // Multiplies back the depth divided out above: viewport x 0.75 at z 2 returns to local x 1.
    float scale = lens_.orthographic ? 1.0f : viewport.z;
    Vector3 local((viewport.x * 2 - 1) * e.x * scale, (viewport.y * 2 - 1) * e.y * scale, viewport.z);
    return position_ + rotation_ * local;
}

Vector3 CameraProjection::ViewportToScreenPoint(Vector3 viewport) const {
    return {pixelRect_.x + viewport.x * pixelRect_.width, pixelRect_.y + viewport.y * pixelRect_.height,
            viewport.z};
}

Vector3 CameraProjection::ScreenToViewportPoint(Vector3 screen) const {
    float w = pixelRect_.width > 0 ? pixelRect_.width : 1.0f;
    float h = pixelRect_.height > 0 ? pixelRect_.height : 1.0f;
    return {(screen.x - pixelRect_.x) / w, (screen.y - pixelRect_.y) / h, screen.z};
}

Ray CameraProjection::ViewportPointToRay(Vector3 viewport) const {
    Vector3 origin = ViewportToWorldPoint({viewport.x, viewport.y, lens_.nearClipPlane});
    if (lens_.orthographic) return Ray(origin, rotation_ * Vector3::forward);
    // Perspective rays fan out from the camera position, while orthographic ones are parallel.
    return Ray(origin, origin - position_);
}

}  // namespace kora
