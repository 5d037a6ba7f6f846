/*
 * Keeps the shared cover list in step with the points' lifetimes: Awake adds the point, and
 * OnDestroy removes it together with entries whose object is already gone.
 */
#include "bots/ai_cover_point.h"

#include "bots/ai_covert_point_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"

namespace kora {

KORA_COMPONENT(gx_AICoverPoint) {
    d.Field("Crouch", &gx_AICoverPoint::Crouch);
}

void gx_AICoverPoint::Awake() {
    gx_AICovertPointManager::AllCovers().emplace_back(this);
    CoverManager = FindObjectOfType<gx_AICovertPointManager>();
}

void gx_AICoverPoint::OnDestroy() {
    auto& all = gx_AICovertPointManager::AllCovers();
    std::erase_if(all, [this](const Ref<gx_AICoverPoint>& r) { return r.get() == this || !r; });
}

}  // namespace kora
