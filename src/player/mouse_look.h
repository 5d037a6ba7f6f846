#pragma once
// The camera look of the local player, owned by the movement controller and called by it every frame: the
// look pad's finger movement turns the body about the vertical axis and the camera about its horizontal
// axis, the pitch clamped to [MinimumX, MaximumX]. Sensitivity and inversion come from the in-room menu.
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class Component;
class PlayerWeapons;
class Transform;

class MouseLook {
  public:
    float XSensitivity = 2;
    float YSensitivity = 2;
    bool clampVerticalRotation = true;
    float MinimumX = -90;
    float MaximumX = 90;
    // Kept for content that sets them; touch input is never smoothed.
    bool smooth = false;
    float smoothTime = 5;
    Quaternion m_CharacterTargetRot;
    Quaternion m_CameraTargetRot;
    Ref<Component> GunManager;  // a component implementing PlayerWeapons, or none
    bool InvertVertical = false;
    bool InvertHorizontal = false;

    // `gm` is the player's gun manager (may be null: no weapons yet).
    void Init(const Transform& character, const Transform& camera, Component* gm);
    // Every frame on the local player; `ladder` is the ladder volume while climbing (unused by the look).
    void LookRotation(Transform& character, Transform& camera, const Transform* ladder);
    void CalculateSensitivity();
    void CameraRotation(Transform& character, Transform& camera);

  private:
    PlayerWeapons* Weapons() const;
};

}  // namespace kora
