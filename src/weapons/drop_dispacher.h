#pragma once
// The scene's kit drops: a called drop is announced to every client, and each starts the same delivery at
// the called position.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/math.h"

namespace kora {

namespace net {
struct MessageInfo;
}

struct DropInfo {
    std::string Name;
    TemplateRef Template;
};

class gx_DropDispacher : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_DropDispacher)

    TemplateRef DropDeliveryTemplate;
    float DeliveryTime = 10;
    std::vector<DropInfo> AvailableDrops;  // the kit id is the index

    void SendDevilery(Vector3 position, int kitID);
    void RpcKitDelivery(Vector3 position, int kitID, const net::MessageInfo& info);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kora
