#pragma once
// A private X display for the window tests: an Xvfb started once per test process, drawn by Mesa's software
// renderer, stopped when the process ends. Start() never blocks for long: a server that does not report its
// display within a few seconds counts as absent.

#include <string>

namespace kora::test {

class VirtualDisplay {
  public:
    // True once DISPLAY names a running server; false with `why` when none could be started.
    static bool Start(std::string* why);
};

}  // namespace kora::test
