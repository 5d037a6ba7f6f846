#pragma once
// The server's figures in the Prometheus text format (version 0.0.4), every name prefixed kora_.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/enet_transport.h"
#include "platform/net/service.h"

namespace kora::server {

// Time the loop spent in service ticks, as a histogram, and busy time for the worker's load.
class TickTimes {
  public:
    void Add(double seconds);
    static constexpr double kBounds[] = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.1};
    uint64_t buckets[std::size(kBounds)] = {};
    uint64_t count = 0;
    double sum = 0.0;
};

struct MetricsInput {
    net::ServiceStats service;
    std::vector<size_t> roomPlayers;
    net::EnetServerStats transport;
    uint64_t wireBytesSent = 0;
    uint64_t wireBytesReceived = 0;
    size_t maxPeers = 0;
    double startTime = 0.0;  // Unix seconds
    TickTimes ticks;
    std::vector<double> workerBusy;  // seconds each worker's loop was busy
};

std::string RenderMetrics(const MetricsInput& in);

}  // namespace kora::server
