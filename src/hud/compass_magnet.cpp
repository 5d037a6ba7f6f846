#include "hud/compass_magnet.h"

#include "hud/compass_mark_event.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"

namespace kora {

KORA_COMPONENT(gx_CompassMagnet) {}

void gx_CompassMagnet::Start() {
    // Offline (no view) counts as local: a player object without a network view is the only player.
    if (networkView() != nullptr && !isMine()) return;
    GameObject* child = Runtime::Get().CreateGameObject("Compass");
    child->transform().SetParent(&transform(), false);
    child->transform().SetLocalPosition(Vector3());
    Compass = &child->transform();
    CompassMarkEvent::SetCompassCamera(Compass.get());
}

void gx_CompassMagnet::OnUpdate() {
    Transform* compass = Compass.get();
    if (compass == nullptr) return;
    const Vector3 e = transform().eulerAngles();
    compass->SetEulerAngles(Vector3(0, e.y, e.z));
}

}  // namespace kora
