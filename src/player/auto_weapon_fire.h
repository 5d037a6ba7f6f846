#pragma once
// Lets the local player's gun fire by itself while the crosshair rests on an enemy: the camera's forward
// ray must meet a body ("BodyPart" of a player, "AI" of a bot) of another team (any body in free-for-all)
// for WaitToFireTime seconds, shown by a filling bar; then Fire() says yes every frame until the target is
// lost for more than 0.22 s. The gun asks Fire() once per frame; nothing here fires on its own.
#include <optional>

#include "core/gun_info.h"
#include "core/network_helper.h"
#include "platform/engine/ref.h"
#include "platform/media/camera.h"
#include "platform/physics/raycast_hit.h"
#include "platform/ui/image.h"

namespace kora {

class gx_GameManager;

class gx_AutoWeaponFire : public gx_NetworkHelper {
  public:
    static constexpr float kLockKeepTime = 0.22f;
    static constexpr float kKnifeRange = 3.0f;

    float WaitToFireTime = 1.0f;
    float ViewRange = 50;
    float SniperRangeMultiplier = 3;
    Ref<GameObject> BarUI;
    Ref<Image> BarImage;
    Ref<Camera> PlayerCamera;
    RaycastHit Ray;
    bool HitSome = false;
    float waitTime = 0;
    Ref<gx_GameManager> GameManager;
    std::optional<gx_GunInfo> ActualGun;
    float LastOverTime = 0;

    // True when the gun may fire on its own this frame. Call once per frame: the lock counts frames.
    bool Fire();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool OnTarget();
    void Reset();
    void ShowBar(bool show);
    bool IsTeamMate(const Transform& body);
    Camera* LocalPlayerCamera() const;
};

}  // namespace kora
