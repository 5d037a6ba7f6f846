#include "stop_signal.h"

#include <csignal>

namespace kora {
namespace {

// Process-wide by nature: a signal reaches the process, not a runtime.
volatile std::sig_atomic_t g_requested = 0;

extern "C" void OnStopSignal(int signal) {
    g_requested = signal;
}

}  // namespace

void StopSignal::Install() {
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

int StopSignal::Requested() {
    return g_requested;
}

}  // namespace kora
