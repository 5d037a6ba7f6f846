// Where the log's lines go: the console splits by level, the file keeps everything.

#include <fstream>
#include <sstream>

#include "engine_fixture.h"

namespace kora::test {
namespace {

// Sends one line of each level through a Logger while both standard streams are captured, then
// checks where each line arrived. The absence checks matter as much as the others, since a line
// printed on both streams would pass without them.
TEST(Log, InformationGoesToStandardOutputWarningsAndErrorsToStandardErrorAndAllToTheFile) {
    const std::string file = ::testing::TempDir() + "kora_log_test.log";
    // Removes what an earlier run may have left, so old lines cannot satisfy the file check.
    std::remove(file.c_str());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
        // The logger is destroyed at the end of this block, before the streams and the file are
        // read.
        Logger log("sinks", true, file);
        log.Info("plain news");
        log.Warning("a warning");
        log.Error("an error");
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("[info] plain news"), std::string::npos) << out;
    EXPECT_EQ(out.find("a warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("an error"), std::string::npos) << out;
    EXPECT_EQ(err.find("plain news"), std::string::npos) << err;
    EXPECT_NE(err.find("[warning] a warning"), std::string::npos) << err;
    EXPECT_NE(err.find("[error] an error"), std::string::npos) << err;
    std::stringstream written;
    written << std::ifstream(file).rdbuf();
    for (const char* line : {"plain news", "a warning", "an error"})
        EXPECT_NE(written.str().find(line), std::string::npos) << written.str();
    std::remove(file.c_str());
}

}  // namespace
}  // namespace kora::test
