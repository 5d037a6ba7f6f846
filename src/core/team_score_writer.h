#pragma once
// Team scores are written by every client that scores. Each increase is sent as a compare-and-set on the
// value this client last saw; when another client's increase landed first the service refuses it and the
// increase is sent again on the fresh value, so simultaneous increases all count. Increases made while a
// write is in flight are batched into the next one. One per runtime.

#include <array>
#include <string_view>

#include "core/match_types.h"

namespace kora {

class TeamScoreWriter {
  public:
    // Adds `amount` to the score of `team` (Delta or Recon).
    void Add(Team team, int amount);
    // Increases not yet confirmed by the service.
    int pending(Team team) const;

    // Refusals in a row after which an increase is given up (logged); the service confirms or refuses every
    // write, so this only guards against a peer that keeps racing us forever.
    static constexpr int kMaxRetries = 64;

  private:
    struct Slot {
        int pending = 0;   // not sent yet
        int inFlight = 0;  // sent, waiting for the outcome
        int refusals = 0;
    };
    static std::string_view KeyOf(Team team);
    void Send(Team team);
    void OnDone(Team team, bool ok);
    Slot& SlotOf(Team team) { return slots_[team == Team::Delta ? 0 : 1]; }

    std::array<Slot, 2> slots_;
};

}  // namespace kora
