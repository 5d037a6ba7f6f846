/*
 * Drives the service and its clients by hand on a clock that only Step moves, so a test runs the
 * same way each time without real waiting. A test sends through a RawClient, calls Step to let the
 * service tick and the clients poll, then reads the client's inbox or results. Create and JoinRoom
 * wrap that cycle and store the actor number in the client, where later messages and expected
 * values take it from.
 */
#pragma once
// A service on a loopback network with virtual time, and raw clients that speak the protocol.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/loopback_transport.h"
#include "platform/net/service.h"
#include "raw_client.h"

namespace kora::net::test {

class ServiceFixture : public ::testing::Test {
  protected:
    // Can be called again to run with other options, but before any client connects: clients_ is
    // not cleared, and its clients belong to the network replaced here.
    void StartService(ServiceOptions options = {}) {
        network_ = std::make_unique<LoopbackNetwork>([this] { return now_; });
        server_ = network_->CreateServer();
        service_ = std::make_unique<Service>(
            *server_, options, [this] { return now_; },
            [this](LogLevel, const std::string& line) { log_.push_back(line); });
    }
    void SetUp() override { StartService(); }

    // A connected client that said hello.
    RawClient& Connect(const std::string& nick, const std::string& appId = {}) {
        // Held by pointer, so the returned reference stays valid while clients_ grows.
        clients_.push_back(std::make_unique<RawClient>(network_->CreateClient()));
        RawClient& c = *clients_.back();
        Step();
        Message hello;
        hello.Set(Key(Param::AppId), Value(appId));
        hello.Set(Key(Param::AppVersion), Value("1.0"));
        hello.Set(Key(Param::NickName), Value(nick));
        // The answer is not checked here, so tests of refused clients can use Connect too.
        c.Send(OpCode::Hello, hello);
        Step();
        return c;
    }

    // Ticking before polling lets a client read in the same frame what that tick sent it.
    void Step(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            now_ += 0.01;
            service_->Tick();
            for (auto& c : clients_)
                c->Poll();
        }
    }

    static Message Params(std::initializer_list<std::pair<Param, Value>> items) {
        Message m;
        for (const auto& [k, v] : items)
            m.Set(Key(k), v);
        return m;
    }

    // Creates (or joins) and remembers the actor number.
    ReturnCode Create(RawClient& c, const std::string& room, Message options = {}) {
        options.Set(Key(Param::RoomName), Value(room));
        c.Send(OpCode::CreateRoom, options);
        Step();
        return Joined(c, OpCode::CreateRoom);
    }
    ReturnCode JoinRoom(RawClient& c, const std::string& room, const std::string& secret = {}) {
        Message m = Params({{Param::RoomName, Value(room)}});
        if (!secret.empty()) m.Set(Key(Param::Secret), Value(secret));
        c.Send(OpCode::JoinRoom, m);
        Step();
        return Joined(c, OpCode::JoinRoom);
    }
    ReturnCode Joined(RawClient& c, OpCode op) {
        const ReturnCode rc = c.Result(op);
        // Only an Ok response is read for a number; after a refusal the client keeps its earlier
        // one.
        if (rc == ReturnCode::Ok) c.actor = *c.Response(op)->Get<int32_t>(Key(Param::ActorNr));
        return rc;
    }

    double now_ = 0.0;
    std::unique_ptr<LoopbackNetwork> network_;
    std::unique_ptr<ServerTransport> server_;
    std::unique_ptr<Service> service_;
    std::vector<std::unique_ptr<RawClient>> clients_;
    std::vector<std::string> log_;
};

}  // namespace kora::net::test
