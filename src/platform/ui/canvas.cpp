/*
 * Ties a canvas to the event system while it is enabled and maps its pixels to the screen or to a
 * plane in front of a camera. The geometry methods all start from boundCamera(), so they agree on
 * when to fall back to the overlay case. Root lookups walk the parents on each call and cache
 * nothing.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/media/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_screen.h"

namespace kora {

KORA_COMPONENT(Canvas) {
    d.Field("sortingOrder", &Canvas::sortingOrder);
    d.Field("renderMode", &Canvas::renderMode);
    d.Field("worldCamera", &Canvas::worldCamera);
    d.Field("planeDistance", &Canvas::planeDistance);
}

void Canvas::OnEnable() {
    runtime().Service<EventSystem>().Register(this);
}

void Canvas::OnDisable() {
    // Looks the service up without assuming it is there, and skips unregistering when it is not.
    if (auto* events = runtime().FindService<EventSystem>()) events->Unregister(this);
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so the object's own canvas does not count. A canvas above counts
    // whether or not it is enabled.
    for (Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>() != nullptr) return false;
    }
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        // Keeps overwriting on the way up, so the last one found is the outermost.
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    }
    return root;
}

Camera* Canvas::boundCamera() const {
    if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    Camera* camera = worldCamera.get();
    if (camera == nullptr || !camera->isActiveAndEnabled()) return nullptr;
    return camera;
}

Rect Canvas::screenRect() const {
    if (const Camera* camera = boundCamera()) return camera->pixelRect();
    return UiScreen::Current().rect();
}

Vector3 Canvas::PlanePoint(Vector2 screenPoint) const {
    const Camera* camera = boundCamera();
    if (camera == nullptr) return Vector3(screenPoint.x, screenPoint.y, 0);
    return camera->ScreenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, planeDistance));
}

float Canvas::planeScale() const {
    const Camera* camera = boundCamera();
    if (camera == nullptr) return 1.0f;
    const float pixels = camera->pixelRect().height;
    // A camera without pixel height gives 0 instead of a division by zero.
    if (pixels <= 0) return 0.0f;
    // The visible height at the plane: an orthographic size of 5 over 1000 pixels gives 10 / 1000
    // = 0.01 units per pixel. A 60 degree view at distance 100 spans about 115.5 units.
    const float height = camera->orthographic
                             ? 2.0f * camera->orthographicSize
                             : 2.0f * planeDistance * std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    return height / pixels;
}

}  // namespace kora
