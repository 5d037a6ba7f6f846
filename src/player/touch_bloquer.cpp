/*
 * Keeps the touch helper's ignore list in step with the fingers pressed on this object. A press
 * adds the pointer id and its release removes it; between the two, gx_TouchHelper::GetUsableTouch
 * filters that id out when it picks the look finger.
 */
#include "player/touch_bloquer.h"

#include <algorithm>
#include <string>

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "player/touch_helper.h"

namespace kora {

KORA_COMPONENT(gx_TouchBloquer) {}

void gx_TouchBloquer::OnPointerDown(const PointerEventData& e) {
    gx_TouchHelper* helper = gx_TouchHelper::Instance();
    if (helper == nullptr) return;
    auto& ignore = helper->ActiveIgnoreTouches;
    // Each id is held at most once, so a single release is enough to clear it; a repeated press
    // only logs a warning.
    if (std::find(ignore.begin(), ignore.end(), e.pointerId) != ignore.end()) {
        Debug::LogWarning("Touch " + std::to_string(e.pointerId) +
                          " is already in the list of active touches to ignore!");
        return;
    }
    ignore.push_back(e.pointerId);
}

void gx_TouchBloquer::OnPointerUp(const PointerEventData& e) {
    gx_TouchHelper* helper = gx_TouchHelper::Instance();
    if (helper == nullptr) return;
    auto& ignore = helper->ActiveIgnoreTouches;
    auto it = std::find(ignore.begin(), ignore.end(), e.pointerId);
    // A release whose press was not recorded, for example because no helper existed then, leaves
    // the list as it is.
    if (it == ignore.end()) {
        Debug::LogWarning("Touch " + std::to_string(e.pointerId) +
                          " is not in the list of active touches to ignore!");
        return;
    }
    ignore.erase(it);
}

}  // namespace kora
