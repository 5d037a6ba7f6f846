/*
 * Draws a texture centred on a world point for a limited time. SetTempIcon sets the picture, the
 * size and the timer that deactivates the object. Each GUI pass then projects the point, clamps it
 * to the screen and leaves the outcome in drawn and drawnRect.
 */
#include "player/decal_icon.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/media/screen.h"
#include "platform/ui/gui.h"

namespace kora {

KORA_COMPONENT(gx_DecalIcon) {
    d.Field("Icon", &gx_DecalIcon::Icon);
    d.Field("Offset", &gx_DecalIcon::Offset);
    d.Field("size", &gx_DecalIcon::size);
    d.Field("m_Color", &gx_DecalIcon::m_Color);
}

void gx_DecalIcon::SetTempIcon(const std::string& icon, float time, float _size) {
    Icon = icon;
    size = _size;
    // A pooled icon goes back to the pool; it is not destroyed, so the pool keeps its instances.
    CancelInvoke("EndIcon");
    Invoke("EndIcon", time, [this] { gameObject().SetActive(false); });
}

void gx_DecalIcon::OnGUI() {
    // Cleared first, so the early returns leave it false while drawnRect still holds an older
    // place.
    drawn = false;
    Camera* camera = Camera::main();
    if (camera == nullptr) return;
    const Vector3 point = transform().position() + Offset;
    const Transform& eye = camera->transform();
    if (Vector3::Dot(point - eye.position(), eye.forward()) < 0) return;  // behind the camera
    const Vector3 viewport = camera->WorldToViewportPoint(point);
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    const float x = std::clamp(viewport.x * w, 12.0f, w - 12.0f);
    // Viewport y grows upward and GUI y downward, hence the flip: with h = 720, a viewport y of
    // 0.9 gives 72, and 1.0 gives 0, which is clamped to 12.
    const float y = std::clamp((1.0f - viewport.y) * h, 12.0f, h - 12.0f);
    drawnRect = Rect(x - size * 0.5f, y - size * 0.5f, size, size);
    drawn = true;
    const Color previous = GUI::color();
    GUI::SetColor(m_Color);
    GUI::DrawTexture(drawnRect, Icon);
    GUI::SetColor(previous);
}

}  // namespace kora
