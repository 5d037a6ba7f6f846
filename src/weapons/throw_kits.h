#pragma once
// On the local player: calls in an air-dropped kit by throwing a marker (key J or the kit button), a few
// times per life. Assault and Recon call ammunition, Support and Engineer health.
#include <string>

#include "core/managed_behaviour.h"
#include "core/player_class.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/ref.h"
#include "platform/media/key_code.h"

namespace kora {

class gx_ThrowKits : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_ThrowKits)

    KeyCode ThrowKey = KeyCode::J;
    int AmountOfKits = 3;
    float ForceImpulse = 500;
    float CallDelay = 1.4f;
    TemplateRef DropCallerTemplate;
    Ref<Transform> InstancePoint;
    std::string SpawnSound;
    PlayerClass m_class = PlayerClass::Assault;

    // The kit button of the touch controls.
    void OnMobileClick();
    void ThrowCaller(int id);
    // The kit this class calls: 1 ammunition (Assault, Recon), 0 health (Support, Engineer).
    static int KitFor(PlayerClass pc);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void Throw();
    bool classTaken_ = false;
};

}  // namespace kora
