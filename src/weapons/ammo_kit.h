#pragma once
// An ammunition kit: the local player who walks into it refills the held gun, whatever its ammunition, and
// the take is announced once so the kit goes on every client.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_ItemManager;
class Collider;

class gx_AmmoKit : public Component {
  public:
    int Bullets = 30;
    int Clips = 3;
    int Projectiles = 2;
    std::string PickSound;
    int m_id = 0;
    Ref<gx_ItemManager> m_manager;
    bool Ready = false;
    int typekit = 1;  // 1 placed under the item manager, 2 dropped

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace kora
