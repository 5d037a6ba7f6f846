/*
 * Answers cover queries by scanning one list that is kept as a runtime service, so points can
 * register before any manager has woken. The two nearest-point queries share Nearest and differ
 * only in limit and exclusion, while GetCoverOnRadius picks at random. Null means that no point
 * qualified.
 */
#include "bots/ai_covert_point_manager.h"

#include "bots/ai_cover_point.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"

namespace kora {

KORA_COMPONENT(gx_AICovertPointManager) {
    d.Field("MaxDistance", &gx_AICovertPointManager::MaxDistance);
    d.Field("ShowGizmos", &gx_AICovertPointManager::ShowGizmos);
}

namespace {
struct CoverList {
    std::vector<Ref<gx_AICoverPoint>> covers;
};
}  // namespace

std::vector<Ref<gx_AICoverPoint>>& gx_AICovertPointManager::AllCovers() {
    return Runtime::Get().Service<CoverList>().covers;
}

void gx_AICovertPointManager::OnDestroy() {
    AllCovers().clear();
}

gx_AICoverPoint* gx_AICovertPointManager::Nearest(Vector3 from, float below,
                                                  const gx_AICoverPoint* except) const {
    gx_AICoverPoint* best = nullptr;
    // Starting from the limit lets one comparison do both jobs. With 50, points at 60, 30 and 40
    // yield the one at 30: 60 fails the limit and 40 fails the new best.
    float bestDistance = below;
    for (const Ref<gx_AICoverPoint>& r : AllCovers()) {
        gx_AICoverPoint* point = r.get();
        if (point == nullptr || point == except) continue;
        const float d = Vector3::Distance(from, point->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = point;
        }
    }
    return best;
}

gx_AICoverPoint* gx_AICovertPointManager::GetCloseCover(Vector3 from, const gx_AICoverPoint* except) const {
    return Nearest(from, MaxDistance, except);
}

gx_AICoverPoint* gx_AICovertPointManager::GetCloseCoverForced(Vector3 from) const {
    return Nearest(from, 100000.0f, nullptr);
}

gx_AICoverPoint* gx_AICovertPointManager::GetCoverOnRadius(Vector3 from, float radius) const {
    std::vector<gx_AICoverPoint*> near;
    std::vector<gx_AICoverPoint*> all;
    for (const Ref<gx_AICoverPoint>& r : AllCovers()) {
        gx_AICoverPoint* point = r.get();
        if (point == nullptr) continue;
        all.push_back(point);
        if (Vector3::Distance(from, point->transform().position()) <= radius) near.push_back(point);
    }
    // One pass fills both lists, so the fallback needs no second scan.
    const auto& pool = near.empty() ? all : near;
    if (pool.empty()) return nullptr;
    // The upper bound is exclusive, so the index stays inside the pool; the empty case has already
    // returned.
    return pool[static_cast<size_t>(Random::Range(0, static_cast<int>(pool.size())))];
}

}  // namespace kora
