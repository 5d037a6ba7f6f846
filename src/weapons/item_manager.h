#pragma once
// The scene's kits: fixed medical and ammunition kits placed under it, which hide when taken and come back
// after `TimeToRespawn`, and dropped kits that land under it and are removed for good when taken. Takes are
// announced on its view so every client shows the same kits.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"

namespace kora {

namespace net {
struct MessageInfo;
}
class gx_MedicalKit;
class gx_AmmoKit;

class gx_ItemManager : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_ItemManager)
    static gx_ItemManager* Instance();

    int CurrentCount = 0;                    // names dropped kits that came without a name
    std::vector<Ref<GameObject>> m_Objects;  // kits waiting to come back
    std::vector<float> m_info;               // their remaining seconds, same order
    std::vector<Ref<gx_MedicalKit>> m_allmedkit;
    std::vector<Ref<gx_AmmoKit>> m_allammo;
    float TimeToRespawn = 15;
    std::string PickSound;
    int each_id = 0;

    // A fixed kit was taken here: hide it everywhere (buffered, so joiners replay it).
    void DisableNew(int t_id);
    void DisableGO(int m_id, const net::MessageInfo& info);
    // A dropped kit was taken here: remove it everywhere.
    void DestroyGO(const std::string& t_name);
    void DestroyGOSync(std::string GOname, const net::MessageInfo& info);
    void EnableAgain(GameObject& object);

    void Awake() override;
    void OnUpdate() override;
};

}  // namespace kora
