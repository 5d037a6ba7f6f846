#pragma once
// A volume the local player may not stay in: entering starts a countdown on the HUD, and a player still
// inside when it reaches zero dies by the suicide path. Only the local player's own body counts. The
// countdown also stops on the local player's death and at the round end.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class Collider;

class gx_DeathZone : public Component {
  public:
    int TimeToDeath = 5;
    std::string CustomMessage = "you're in a zone prohibited \n returns to the playing area or die at \n";
    Ref<GameObject> KillZoneUI;
    int CountDown = 5;
    bool mOn = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    void Tick();
    void Stop();
    void ShowCount();
};

}  // namespace kora
