#pragma once
// The helper that outlives the scenes (the lobby creates it from its template): it sends the kick event and
// remembers why the local player last left a match, for the lobby to tell and clear.
#include "core/network_helper.h"
#include "platform/net/callbacks.h"

namespace kora {

class gx_NetworkGame : public gx_NetworkHelper, public net::IOnEventCallback {
  public:
    static gx_NetworkGame* Instance();

    bool hasPingKick = false;  // the last match was left because of the room's ping limit
    bool hasAFKKick = false;   // the last match was left because of the idle check

    // Raises the kick event (101, no content) at that player only.
    void KickPlayer(const net::Player& p);
    // The ping check is about to leave the room.
    void OnPingKick();

    // The kick event, taken only from the master: the "Kick" mark is stored and the room left.
    void OnEvent(const net::EventData& event) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kora
