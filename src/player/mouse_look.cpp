/*
 * Turns touch input into yaw on the body and pitch on the camera. Init copies both starting
 * rotations into stored targets; each LookRotation then refreshes sensitivity, adds the new input
 * to the targets and writes them out. The transforms are not read back, so a rotation set on them
 * elsewhere is overwritten by the next look unless Init runs again.
 */
#include "player/mouse_look.h"

#include "match/room_menu.h"
#include "platform/engine/component.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/transform.h"
#include "player/player_weapons.h"
#include "player/touch_helper.h"
#include "player/touch_pad.h"

namespace kora {

KORA_STRUCT(MouseLook) {
    d.Field("XSensitivity", &MouseLook::XSensitivity);
    d.Field("YSensitivity", &MouseLook::YSensitivity);
    d.Field("clampVerticalRotation", &MouseLook::clampVerticalRotation);
    d.Field("MinimumX", &MouseLook::MinimumX);
    d.Field("MaximumX", &MouseLook::MaximumX);
    d.Field("smooth", &MouseLook::smooth);
    d.Field("smoothTime", &MouseLook::smoothTime);
}

void MouseLook::Init(const Transform& character, const Transform& camera, Component* gm) {
    m_CharacterTargetRot = character.localRotation();
    m_CameraTargetRot = camera.localRotation();
    GunManager = gm;
}

void MouseLook::LookRotation(Transform& character, Transform& camera, const Transform* /*ladder*/) {
    CalculateSensitivity();
    CameraRotation(character, camera);
}

void MouseLook::CalculateSensitivity() {
    PlayerWeapons* weapons = Weapons();
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    // Without a weapon in hand or a menu, the last sensitivity and inversion settings stay in
    // force.
    if (weapons == nullptr || menu == nullptr || !weapons->HasCurrentWeapon()) return;
    const float s = weapons->IsCurrentWeaponAimed() ? menu->SensitivityAim : menu->m_sensitive;
    XSensitivity = s;
    YSensitivity = s;
    InvertHorizontal = menu->imh;
    InvertVertical = menu->imv;
}

void MouseLook::CameraRotation(Transform& character, Transform& camera) {
    Vector2 input;
    if (gx_TouchPad* pad = gx_TouchPad::Instance()) input = pad->GetInput(XSensitivity);
    const float yaw = InvertHorizontal ? -input.x : input.x;
    // Pitch takes the opposite sign to the input unless inverted: input.y = 2 gives -2, or 2 when
    // inverted.
    const float pitch = InvertVertical ? input.y : -input.y;
    m_CharacterTargetRot = m_CharacterTargetRot * Quaternion::Euler(0, yaw, 0);
    m_CameraTargetRot = m_CameraTargetRot * Quaternion::Euler(pitch, 0, 0);
    // Clamps the stored target itself, so dragging beyond the limit builds up no excess that must
    // be undone before the view turns back.
    if (clampVerticalRotation)
        m_CameraTargetRot = gx_TouchHelper::ClampRotationAroundXAxis(m_CameraTargetRot, MinimumX, MaximumX);
    camera.SetLocalRotation(m_CameraTargetRot);
    character.SetLocalRotation(m_CharacterTargetRot);
}

PlayerWeapons* MouseLook::Weapons() const {
    // Gives null when GunManager is unset or of another type, which CalculateSensitivity handles.
    return dynamic_cast<PlayerWeapons*>(GunManager.get());
}

}  // namespace kora
