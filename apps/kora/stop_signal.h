#pragma once
// Ctrl+C (SIGINT) and SIGTERM ask the frame loop to stop: the handler only sets a flag the loop polls, so the
// game tears down on its own thread as after any other stop.

namespace kora {

class StopSignal {
  public:
    static void Install();
    // The signal that asked to stop, or 0.
    static int Requested();
};

}  // namespace kora
