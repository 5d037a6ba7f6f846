#pragma once
// The registry of the map's cover points and the questions bots ask it. The list belongs to the runtime;
// the registry clears it when it goes. An empty registry answers "none" to every question.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class gx_AICoverPoint;

class gx_AICovertPointManager : public Component {
  public:
    float MaxDistance = 50;
    bool ShowGizmos = true;

    static std::vector<Ref<gx_AICoverPoint>>& AllCovers();

    // The nearest point closer than MaxDistance (the first of equals), never `except`; none when none is.
    gx_AICoverPoint* GetCloseCover(Vector3 from, const gx_AICoverPoint* except = nullptr) const;
    // A random point within `radius` (inclusive), else a random one of all.
    gx_AICoverPoint* GetCoverOnRadius(Vector3 from, float radius) const;
    // The nearest point at any distance.
    gx_AICoverPoint* GetCloseCoverForced(Vector3 from) const;

    void OnDestroy() override;

  private:
    gx_AICoverPoint* Nearest(Vector3 from, float below, const gx_AICoverPoint* except) const;
};

}  // namespace kora
