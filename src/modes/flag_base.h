#pragma once
// The pick-up protocol of a flag: who may pick it up and what a pick-up does, over the flag's own view.
#include "core/network_helper.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_PlayerSettings;
namespace net {
class NetView;
}

class gx_FlagBase : public gx_NetworkHelper {
  public:
    Ref<net::NetView> m_NetworkView;

    // The flag's view, looked up once.
    net::NetView* NetworkView();

    virtual bool CanBePickedUpBy(gx_PlayerSettings& player) = 0;
    virtual void OnPickup(gx_PlayerSettings& player) = 0;
};

}  // namespace kora
