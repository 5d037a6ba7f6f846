#pragma once
// A room service inside the process on a loopback network: what `kora` plays on when no server is configured,
// what offline mode runs on, and what tests cluster runtimes around. Whoever holds it may tick it; clients
// that use it tick it too, so a single runtime needs nothing else. It runs at most once per reading of its
// clock: clients sharing one frame clock (several headless players in one process) run it once per frame
// between them instead of twice per client, so the cost per client stays flat as players are added.

#include <memory>

#include "platform/net/loopback_transport.h"
#include "platform/net/service.h"

namespace kora::net {

class EmbeddedService {
  public:
    explicit EmbeddedService(ServiceOptions options = {}, Clock clock = SteadyClock(), LogSink log = {});

    LoopbackNetwork& network() { return *network_; }
    Service& service() { return *service_; }
    const Clock& clock() const { return clock_; }
    void Tick();

  private:
    Clock clock_;
    double lastTick_ = -1.0;
    std::unique_ptr<LoopbackNetwork> network_;
    std::unique_ptr<ServerTransport> transport_;
    std::unique_ptr<Service> service_;
};

}  // namespace kora::net
