/*
 * Works out where and how large a camera shows a world label, and caches its parsed runs. PlaceOn
 * projects the object's position, checks its depth, then converts characterSize to pixels; `out`
 * is written only when it returns true.
 */
#include "platform/ui/world_text.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/media/camera.h"

namespace kora {

KORA_COMPONENT(WorldText) {
    d.Field("text", &WorldText::text);
    d.Field("characterSize", &WorldText::characterSize);
    d.Field("color", &WorldText::color);
    d.Field("bold", &WorldText::bold);
    d.Field("maxDistance", &WorldText::maxDistance);
}

bool WorldText::PlaceOn(const Camera& camera, Placement& out) const {
    const Vector3 p = camera.WorldToScreenPoint(transform().position());
    if (p.z <= camera.nearClipPlane || (maxDistance > 0 && p.z > maxDistance)) return false;
    const float height = camera.pixelRect().height;
    // Line height as a share of the visible world height, times the picture's height: orthographic
    // size 5 and 720 pixels turn 0.5 units into 36 pixels. In perspective the visible height grows
    // with depth.
    const float pixels =
        camera.orthographic
            ? characterSize * height / (2 * std::max(camera.orthographicSize, 1e-4f))
            : characterSize * height / (2 * p.z * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad));
    // Tested before rounding, so 5.9 pixels is refused and not rounded up to 6.
    if (!std::isfinite(pixels) || pixels < static_cast<float>(kMinFontSize)) return false;
    out.screen = Vector2(p.x, p.y);
    out.fontSize = std::min(static_cast<int>(std::lround(pixels)), kMaxFontSize);
    return true;
}

const std::vector<TextRun>& WorldText::runs() const {
    if (!parsedOnce_ || parsed_ != text) {
        parsed_ = text;
        parsedOnce_ = true;
        RichText::Parse(text, runs_);
    }
    return runs_;
}

}  // namespace kora
