// kora-server's /metrics and /healthz, scraped while a scripted exchange runs.

#include <httplib.h>

#include <map>
#include <regex>
#include <sstream>

#include "udp_fixture.h"

namespace kora::net::test {
namespace {

// Port 0 lets the system pick a free port for the metrics endpoint, so Http() has to read the real
// one from the line the server prints.
class MetricsTest : public UdpTest {
  protected:
    std::vector<std::string> ServerArgs() const override { return {"--metrics", "127.0.0.1:0"}; }

    httplib::Client Http() {
        const std::regex line("metrics on http://127\\.0\\.0\\.1:([0-9]+)/metrics");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(server_.output(), m, line)) << server_.output();
        return httplib::Client("127.0.0.1", std::stoi(m[1].str()));
    }

    // Parses the exposition and checks its form: every sample line is `name{labels} value` of a family that
    // declared its TYPE before, every name starts with kora_.
    std::map<std::string, double> Scrape() {
        // The checks here are EXPECT, not ASSERT, because ASSERT needs a function returning void.
        // Without any response the empty map goes back, and every lookup in it reads 0.
        auto res = Http().Get("/metrics");
        EXPECT_TRUE(res && res->status == 200);
        if (!res) return {};
        EXPECT_NE(res->get_header_value("Content-Type").find("text/plain"), std::string::npos);
        // Group 1 is the name, group 2 the whole label set with its braces, group 4 the value;
        // group 3 just repeats the further labels.
        const std::regex sample(
            R"(^(kora_[a-z_]+)(\{[a-z_]+="[^"\\]*"(,[a-z_]+="[^"\\]*")*\})? (-?[0-9.eE+-]+|\+Inf|NaN)$)");
        const std::regex type(R"(^# TYPE (kora_[a-z_]+) (counter|gauge|histogram)$)");
        std::map<std::string, double> values;
        std::set<std::string> families;
        std::istringstream in(res->body);
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_match(line, m, type)) {
                families.insert(m[1].str());
                continue;
            }
            // HELP lines are skipped, but other comments and blank lines fall through to the
            // sample check and fail it.
            if (line.rfind("# HELP kora_", 0) == 0) continue;
            if (!std::regex_match(line, m, sample)) {
                ADD_FAILURE() << "not Prometheus text: " << line;
                continue;
            }
            // A histogram declares its TYPE under the bare name while its samples carry a suffix:
            // kora_tick_seconds_count belongs to kora_tick_seconds. A suffix is cut only while the
            // name is undeclared, so a family whose own name ends in _count stays whole.
            std::string family = m[1].str();
            for (const char* suffix : {"_bucket", "_sum", "_count"})
                if (!families.count(family) && family.size() > strlen(suffix) &&
                    family.compare(family.size() - strlen(suffix), strlen(suffix), suffix) == 0)
                    family.resize(family.size() - strlen(suffix));
            EXPECT_TRUE(families.count(family)) << "no TYPE before " << line;
            // The key is the full name plus labels exactly as printed, such as
            // kora_messages_sent_total{kind="Rpc"}. std::stod also reads the +Inf and NaN that the
            // pattern lets through.
            values[m[1].str() + m[2].str()] = std::stod(m[4].str());
        }
        return values;
    }

    // Each poll makes a fresh scrape, and done must find all its conditions true in the same one.
    // The map is passed non-const because operator[] inserts 0 for a metric that is absent.
    bool ScrapeUntil(const std::function<bool(std::map<std::string, double>&)>& done) {
        std::map<std::string, double> v;
        return PollUntil(
            [&] {
                v = Scrape();
                return done(v);
            },
            5.0);
    }
};

TEST_F(MetricsTest, CountersMoveWithAScriptedExchange) {
    auto health = Http().Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    auto before = Scrape();
    EXPECT_EQ(before["kora_peers"], 0);
    // A Unix time in seconds passes this bound, while an uptime or a missing metric read as 0 does
    // not.
    EXPECT_GT(before["kora_process_start_time_seconds"], 1.6e9);

    RawClient& a = Client();
    RawClient& b = Client();
    ASSERT_TRUE(Enter(a, "a", "arena", true));
    ASSERT_TRUE(Enter(b, "b", "arena", false));
    for (int i = 0; i < 5; ++i)
        a.Send(OpCode::Rpc, Message()
                                .Set(Key(Param::ViewId), Value(int32_t{1}))
                                .Set(Key(Param::Method), Value("Ping"))
                                .Set(Key(Param::Target), Value(static_cast<uint8_t>(RpcTarget::Others))));
    // Target Others leaves b as the one receiver, so five calls in make five out; an echo to a
    // would make ten.
    ASSERT_TRUE(PollUntil([&] { return b.All(EventCode::Rpc).size() == 5; }));
    EXPECT_TRUE(ScrapeUntil([](auto& v) {
        return v["kora_peers"] == 2 && v["kora_rooms"] == 1 &&
               v["kora_messages_received_total{kind=\"Rpc\"}"] == 5 &&
               v["kora_messages_sent_total{kind=\"Rpc\"}"] == 5 &&
               v["kora_messages_received_total{kind=\"CreateRoom\"}"] == 1 &&
               v["kora_room_players_bucket{le=\"2\"}"] == 1 && v["kora_room_players_sum"] == 2 &&
               v["kora_message_bytes_received_total{kind=\"Rpc\"}"] > 0 &&
               v["kora_wire_bytes_sent_total"] > 0 && v["kora_tick_seconds_count"] > 0;
    }));

    // A violation is counted by its cause.
    RawClient& bad = Client();
    // The handshake comes first, so the bytes below arrive from an accepted peer.
    ASSERT_TRUE(Hello(bad, "bad"));
    bad.SendBytes({0x92, 0x0c, 0x81, 0x16, 0xa1});
    ASSERT_TRUE(PollUntil([&] { return bad.disconnected; }));
    // Two peers remain because a and b are untouched by the drop.
    EXPECT_TRUE(ScrapeUntil([](auto& v) {
        return v["kora_disconnects_total{cause=\"ProtocolViolation\"}"] == 1 &&
               v["kora_peers_dropped_total"] == 1 && v["kora_peers"] == 2;
    }));
}

TEST_F(MetricsTest, HealthzSaysWhetherPeersAreAccepted) {
    // The metrics flags are repeated because Restart is given its own argument list.
    Restart({"--metrics", "127.0.0.1:0", "--max-peers", "1"});
    EXPECT_EQ(Http().Get("/healthz")->status, 200);
    RawClient& a = Client();
    ASSERT_TRUE(Hello(a, "a"));
    // One peer fills the limit of 1, which turns the answer from 200 to 503.
    EXPECT_TRUE(PollUntil([&] { return Http().Get("/healthz")->status == 503; }, 5.0));
}

}  // namespace
}  // namespace kora::net::test
