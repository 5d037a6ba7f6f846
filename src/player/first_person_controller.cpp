#include "player/first_person_controller.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/log.h"
#include "platform/net/net_view.h"
#include "player/joystick.h"
#include "player/player_weapons.h"

namespace kora {

KORA_COMPONENT(gx_FirstPersonController) {
    d.Field("m_MouseLook", &gx_FirstPersonController::m_MouseLook);
    d.Field("HeatRoot", &gx_FirstPersonController::HeatRoot);
    d.Field("CameraRoot", &gx_FirstPersonController::CameraRoot);
}

void gx_FirstPersonController::Awake() {
    // A copy of someone else's player neither ticks nor looks.
    if (networkView() != nullptr && !isMine()) return;
    local_ = true;
    gx_ManagedBehaviour::Awake();
    if (!HeatRoot)
        Debug::LogWarning("gx_FirstPersonController: HeatRoot is not set, so the view cannot turn.");
    Component* weapons = dynamic_cast<Component*>(GetComponentInChildren<PlayerWeapons>(true));
    GunManager = weapons;
    Joystick = FindObjectOfType<gx_Joystick>();
    Transform* head = HeatRoot.get();
    m_MouseLook.Init(transform(), head != nullptr ? *head : transform(), weapons);
    runFov_ = 0;
}

void gx_FirstPersonController::OnEnable() {
    if (local_) gx_ManagedBehaviour::OnEnable();
}

void gx_FirstPersonController::OnUpdate() {
    if (!local_) return;
    Transform* head = HeatRoot.get();
    if (head == nullptr) return;
    m_MouseLook.LookRotation(transform(), *head, nullptr);
}

}  // namespace kora
