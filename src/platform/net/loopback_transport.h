#pragma once
// In-process transport for tests and the embedded service. One LoopbackNetwork joins one server endpoint and
// any number of client endpoints. Latency, jitter and loss run on the injected clock with a seeded generator,
// so a run on virtual time is reproducible. Loss touches only the unreliable channel; the reliable one keeps
// order.

#include <cstdint>
#include <memory>

#include "platform/net/transport.h"

namespace kora::net {

struct LinkConditions {
    double latency = 0.0;  // one way, seconds
    double jitter = 0.0;   // uniform extra delay in [0, jitter], seconds
    double loss = 0.0;     // probability that an unreliable packet is dropped
};

class LoopbackNetwork {
  public:
    explicit LoopbackNetwork(Clock clock = SteadyClock(), uint64_t seed = 1);
    ~LoopbackNetwork();
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    // Applies to every link in both directions from now on.
    void SetConditions(const LinkConditions& conditions);
    const LinkConditions& Conditions() const;

    // At most one server endpoint is alive at a time.
    std::unique_ptr<ServerTransport> CreateServer();
    std::unique_ptr<ClientTransport> CreateClient();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace kora::net
