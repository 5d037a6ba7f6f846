/*
 * Wires a service to the server end of a loopback network, building network, transport and service
 * in that order because each takes the one before it.
 */
#include "platform/net/embedded_service.h"

namespace kora::net {

EmbeddedService::EmbeddedService(ServiceOptions options, Clock clock, LogSink log)
    : clock_(std::move(clock)),
      network_(std::make_unique<LoopbackNetwork>(clock_)),
      transport_(network_->CreateServer()),
      service_(std::make_unique<Service>(*transport_, std::move(options), clock_, std::move(log))) {}

void EmbeddedService::Tick() {
    const double now = clock_();
    if (now == lastTick_) return;
    lastTick_ = now;
    service_->Tick();
}

}  // namespace kora::net
