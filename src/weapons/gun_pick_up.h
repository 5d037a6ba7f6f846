#pragma once
// A weapon lying in the level: placed by the designer or thrown by a player. The local player takes it by
// standing in its trigger volume (or looking at it) and pressing "e" or the prompt's button; the scene's
// pick-up manager confirms the take on every client and removes it. Inert for its first 2 s.
#include <cstdint>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"

namespace kora {

class Collider;
class gx_PickGunManager;

// Ammunition a pick-up carries: the reserve in `Clips` (the unit the gun holds it in) and the magazine in
// `Bullets`. The taker gets exactly that.
struct m_Info {
    int Clips = 0;
    int Bullets = 0;
};

enum class DetectMode { Raycast = 0, Trigger = 1 };

class gx_GunPickUp : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_GunPickUp)

    static constexpr float kInertTime = 2;

    int GunID = 0;
    DetectMode m_DetectMode = DetectMode::Trigger;
    bool PickupOnCollide = true;
    bool SentPickup = false;
    bool AutoDestroy = true;
    float DestroyIn = 15;
    bool Into = false;
    m_Info Info;
    bool Equiped = false;
    uint8_t uniqueLocal = 0;
    // Set when a confirmed take removes it: a second take in the same frame finds it gone.
    bool Taken = false;

    bool IsFocus() const { return isFocus; }
    // Requests this pick-up from the manager (once its inert time is over).
    void Pickup();
    void FocusThis(bool focus);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    void ShowPrompt(bool show);
    void LeaveRay();

    Ref<GameObject> player_;  // the local player inside the volume

    bool isFocus = false;
    bool active_ = false;
    float age_ = 0;
};

}  // namespace kora
