#include "player/crosshair.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_UCrosshair) {}

gx_UCrosshair* gx_UCrosshair::Instance() {
    return FindMatchInstance<gx_UCrosshair>();
}

void gx_UCrosshair::OnHit() {
    ++Hits;
}

}  // namespace kora
