/*
 * Selects cameras from the runtime's CameraRegistry and builds the projection of a single one.
 * Enabling and disabling keep the registry current, and the static queries walk it, filtering by
 * isActiveAndEnabled. Pixel sizes and coordinate conversions go through Projection, which is
 * rebuilt on each call from the present fields, transform and target size, so no cached result can
 * go stale when those change.
 */
#include "platform/media/camera.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/media/camera_registry.h"
#include "platform/media/screen.h"

namespace kora {

KORA_COMPONENT(Camera) {
    d.Field("fieldOfView", &Camera::fieldOfView);
    d.Field("orthographic", &Camera::orthographic);
    d.Field("orthographicSize", &Camera::orthographicSize);
    d.Field("nearClipPlane", &Camera::nearClipPlane);
    d.Field("farClipPlane", &Camera::farClipPlane);
    d.Field("depth", &Camera::depth);
    d.Field("cullingMask", &Camera::cullingMask);
    d.Field("rect", &Camera::rect);
    d.Field("clearFlags", &Camera::clearFlags);
    d.Field("backgroundColor", &Camera::backgroundColor);
    d.Field("targetTexture", &Camera::targetTexture);
    d.Field("targetWidth", &Camera::targetWidth);
    d.Field("targetHeight", &Camera::targetHeight);
}

void Camera::OnEnable() {
    runtime().Service<CameraRegistry>().Add(this);
}
void Camera::OnDisable() {
    runtime().Service<CameraRegistry>().Remove(this);
}

Camera* Camera::main() {
    Camera* best = nullptr;
    for (const Ref<Camera>& ref : Runtime::Get().Service<CameraRegistry>().cameras()) {
        // cameras() has just dropped dead references, so the pointer needs no null check.
        Camera* c = ref.get();
        if (!c->isActiveAndEnabled() || !c->CompareTag("MainCamera")) continue;
        if (best == nullptr || c->depth > best->depth) best = c;
    }
    return best;
}

Camera* Camera::current() {
    Camera* best = nullptr;
    for (const Ref<Camera>& ref : Runtime::Get().Service<CameraRegistry>().cameras()) {
        Camera* c = ref.get();
        if (!c->isActiveAndEnabled() || !c->targetTexture.empty()) continue;
        // With >= a tie goes to the camera later in the list: of two at depth 0 this returns the
        // second, while main returns the first.
        if (best == nullptr || c->depth >= best->depth) best = c;
    }
    return best;
}

void Camera::GetAllCameras(std::vector<Camera*>& out) {
    // The list is replaced, not appended to.
    out.clear();
    for (const Ref<Camera>& ref : Runtime::Get().Service<CameraRegistry>().cameras()) {
        if (ref->isActiveAndEnabled()) out.push_back(ref.get());
    }
}

int Camera::allCamerasCount() {
    int n = 0;
    for (const Ref<Camera>& ref : Runtime::Get().Service<CameraRegistry>().cameras()) {
        // Uses the same filter as GetAllCameras, so the count matches the size of that list.
        n += ref->isActiveAndEnabled() ? 1 : 0;
    }
    return n;
}

int Camera::pixelWidth() const {
    // The cast drops the fraction: half of a 1001 pixel wide target is 500.5 and reports 500.
    return static_cast<int>(Projection().pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(Projection().pixelRect().height);
}

CameraLens Camera::lens() const {
    CameraLens l;
    l.orthographic = orthographic;
    l.fieldOfView = fieldOfView;
    l.orthographicSize = orthographicSize;
    l.nearClipPlane = nearClipPlane;
    l.farClipPlane = farClipPlane;
    l.rect = rect;
    return l;
}

CameraProjection Camera::Projection() const {
    const ScreenState& screen = runtime().Service<ScreenState>();
    int w = screen.width, h = screen.height;
    // The target's own size counts only when both dimensions are set; 512 by 0 falls back to the
    // screen for width and height alike.
    if (!targetTexture.empty() && targetWidth > 0 && targetHeight > 0) {
        w = targetWidth;
        h = targetHeight;
    }
    const Transform& t = transform();
    return CameraProjection(lens(), t.position(), t.rotation(), w, h);
}

}  // namespace kora
