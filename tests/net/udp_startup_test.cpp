// kora-server refuses to start with a line that names the real cause, and a port in use stays its owner's
// even for a server whose workers share their port.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "platform/net/server_process.h"

namespace kora::net {
namespace {

// Runs the server to its exit; its standard error and output, and the exit status.
std::pair<int, std::string> RunServer(const std::string& args) {
    const std::string command = std::string(KORA_SERVER_EXE) + " --bind 127.0.0.1 " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> chunk{};
    while (pipe && fgets(chunk.data(), chunk.size(), pipe))
        out += chunk.data();
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(UdpStartupTest, AStartUpFailureNamesItsCause) {
    ServerProcess owner;
    ASSERT_TRUE(owner.Start(KORA_SERVER_EXE, {"--threads", "2"})) << owner.error();
    const std::string busy = std::to_string(owner.port());
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"--port 0 --max-peers 20000 --threads 2", "--max-peers 20000 needs --threads 8 or more"},
        {"--port 0 --max-peers 5000 --threads 1", "--max-peers 5000 needs more than one thread"},
        {"--port " + busy + " --threads 2", "cannot bind UDP 127.0.0.1:" + busy + ": Address already in use"},
        {"--port " + busy + " --threads 1", "cannot bind UDP 127.0.0.1:" + busy + ": Address already in use"},
    };
    for (const auto& tc : cases) {
        const auto [code, out] = RunServer(tc.args);
        EXPECT_EQ(code, 1) << tc.args << ": " << out;
        EXPECT_NE(out.find("kora-server: " + tc.says), std::string::npos) << tc.args << ": " << out;
        EXPECT_EQ(out.find("listening"), std::string::npos) << tc.args;
    }
    EXPECT_EQ(owner.Stop(), 0);
}

}  // namespace
}  // namespace kora::net
