#pragma once
// On a player's root (its view): takes the owner's "SyncCustomizer" announcement and shows it on this copy's
// third-person model of that weapon.
#include <string>

#include "core/network_helper.h"

namespace kora {

namespace net {
struct MessageInfo;
}

class gx_CustomizerSync : public gx_NetworkHelper {
  public:
    void SyncCustomizer(int GunID, std::string line, const net::MessageInfo& info);
};

}  // namespace kora
