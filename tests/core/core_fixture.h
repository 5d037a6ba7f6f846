/*
 * Gives each test its own engine runtime with console logging off, and counts the errors that
 * runtime has captured.
 */
#pragma once
// A runtime on the repository's content folder, current for the test's lifetime.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace kora::test {

inline RuntimeOptions CoreOptions(std::string name = "core-test") {
    RuntimeOptions o;
    o.name = std::move(name);
    o.consoleLog = false;
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    return o;
}

class CoreTest : public ::testing::Test {
  protected:
    Runtime runtime{CoreOptions()};
    // Declared after runtime, so it is destroyed first and does not outlive the runtime it makes
    // current.
    Runtime::Scope scope{runtime};

    size_t Errors(std::string_view needle) {
        size_t n = 0;
        for (const LogLine& l : runtime.log().captured())
            n += l.level == LogLevel::Error && l.text.find(needle) != std::string::npos;
        return n;
    }
};

}  // namespace kora::test
