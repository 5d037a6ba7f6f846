#include "player/crosshair.h"

#include "core/event_handler.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace kora {

KORA_COMPONENT(gx_UCrosshair) {
    d.Field("OnFireScaleRate", &gx_UCrosshair::OnFireScaleRate);
}

gx_UCrosshair* gx_UCrosshair::Instance() {
    return FindMatchInstance<gx_UCrosshair>();
}

void gx_UCrosshair::OnEnable() {
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] {
        isAim = false;
        isCrouch = false;
    });
}

void gx_UCrosshair::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
}

void gx_UCrosshair::Change(int id) {
    if (id > kShapeCount - 1 || id < 0) {
        Debug::LogWarning("the id is more bigger that cross hair list length!");
        return;
    }
    currentCross = id;
}

void gx_UCrosshair::Show(bool show) {
    if (Block) return;
    Shown = show;
}

void gx_UCrosshair::OnFire() {
    if (Time::time() < lastTimeFire_) return;
    ++Widenings;
    lastTimeFire_ = Time::time() + OnFireScaleRate;
}

void gx_UCrosshair::OnAim(bool aim) {
    isAim = aim;
}

void gx_UCrosshair::OnCrouch(bool crouch) {
    isCrouch = crouch;
}

void gx_UCrosshair::OnHit() {
    ++Hits;
}

}  // namespace kora
