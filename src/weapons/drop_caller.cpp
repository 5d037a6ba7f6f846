/*
 * Waits out the delay in a sequence, raises the kit event and then destroys its own object.
 */
#include "weapons/drop_caller.h"

#include "core/event_handler.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"

namespace kora {

KORA_COMPONENT(gx_DropCaller) {
    d.Field("DestroyEffect", &gx_DropCaller::DestroyEffect);
    d.Field("KitID", &gx_DropCaller::KitID);
}

void gx_DropCaller::SetUp(int kitToCall, float delay) {
    KitID = kitToCall;
    StartSequence(Call(delay));
}

Sequence gx_DropCaller::Call(float delay) {
    co_await WaitForSeconds(delay);
    // Read after the wait, so a marker that was still moving calls the drop to its present place,
    // not to where it was thrown.
    const Vector3 at = transform().position();
    gx_EventHandler::KitAirEvent(at, KitID);
    if (!DestroyEffect.empty()) Instantiate(DestroyEffect, at, Quaternion::identity);
    runtime().Destroy(&gameObject());
}

}  // namespace kora
