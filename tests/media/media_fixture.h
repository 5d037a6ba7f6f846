#pragma once
// A runtime on the media tests' own content folder (tests/media/content), current for the test's scope.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.h"

namespace kora::test {

inline RuntimeOptions MediaOptions(std::string name = "media") {
    RuntimeOptions o;
    o.name = std::move(name);
    o.consoleLog = false;
    o.prefsPath = ":memory:";
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/tests/media/content");
    return o;
}

class MediaTest : public ::testing::Test {
  protected:
    Runtime rt{MediaOptions()};
    Runtime::Scope scope{rt};
};

}  // namespace kora::test
