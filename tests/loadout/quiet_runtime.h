#pragma once
// The loadout tests' runtimes: no console log, a device store in memory unless a test reopens a file.

#include <string>
#include <utility>

#include "platform/engine/runtime.h"

namespace kora::test {

inline RuntimeOptions Quiet(std::string prefsPath = ":memory:") {
    RuntimeOptions o;
    o.consoleLog = false;
    o.prefsPath = std::move(prefsPath);
    return o;
}

}  // namespace kora::test
