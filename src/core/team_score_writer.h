#pragma once
// Team scores are written by every client that scores. Each increase is sent as a compare-and-set on the
// value this client last saw, together with a write token of its own under "<score key>.by". The service
// applies writes in order and relays them in that order, so the first relayed change of the score after a
// send tells the outcome: our token means it was applied; another value means another increase landed first
// and ours was refused, so it is sent again on the fresh value. Simultaneous increases therefore all count.
// Increases made while a write is in flight are batched into the next one. One per runtime.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/match_types.h"
#include "platform/engine/ref.h"
#include "platform/net/value.h"

namespace kora {

class Component;

class TeamScoreWriter {
  public:
    // Adds `amount` to the score of `team` (Delta, or Recon for any other team).
    void Add(Team team, int amount);
    // Increases not yet confirmed by the service.
    int pending(Team team) const;

    // The token key written beside a score key.
    static std::string TokenKey(std::string_view scoreKey);

    // Room callbacks, relayed by the writer's listener component.
    void OnRoomPropertiesUpdate(const net::ValueTable& changed);
    void OnLeftRoom();

  private:
    struct Slot {
        int pending = 0;   // not sent yet
        int inFlight = 0;  // sent, outcome not known yet
        net::Value expected;
        std::string token;
    };
    static std::string_view KeyOf(Team team);
    Slot& SlotOf(Team team) { return slots_[team == Team::Delta ? 0 : 1]; }
    void Send(Team team);
    void EnsureListener();

    std::array<Slot, 2> slots_;
    Ref<Component> listener_;
    uint64_t sequence_ = 0;
};

}  // namespace kora
