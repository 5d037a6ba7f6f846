#pragma once
// A health kit: the local player below full health who walks into it is healed by `m_amount`, and the take
// is announced so the kit goes on every client (hidden for a while if placed, removed if dropped).
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_ItemManager;
class Collider;

class gx_MedicalKit : public Component {
  public:
    int m_amount = 25;
    int m_id = 0;
    bool Alredy = false;
    int typekit = 1;  // 1 placed under the item manager, 2 dropped
    Ref<gx_ItemManager> m_manager;

    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
};

// Kit creation shared by both kinds: a kit under the item manager is a placed one; any other moves under the
// scene's "ItemManager" as a dropped one (named "Kit<n>" unless its delivery named it). False when the scene
// has none: the kit is then destroyed.
bool AttachKit(Component& kit, Ref<gx_ItemManager>& manager, int& typekit);

}  // namespace kora
