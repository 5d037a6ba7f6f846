/*
 * Starts the real server binary for each test and gives the test clients to talk to it. Clients
 * make progress only while PollUntil polls them, so a test must wait through it and not by
 * sleeping. The usual path is Client(), then Enter(), which greets with Hello() before it asks for
 * the room.
 */
#pragma once
// kora-server in its own process and raw clients in this one, over real UDP on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/enet_transport.h"
#include "platform/net/server_process.h"
#include "raw_client.h"

namespace kora::net::test {

class UdpTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.Start(KORA_SERVER_EXE, ServerArgs())) << server_.error(); }
    virtual std::vector<std::string> ServerArgs() const { return {}; }

    // Each client lives behind a unique_ptr, so the returned reference survives later growth of
    // the vector and ends only when clients_ is cleared.
    RawClient& Client() {
        clients_.push_back(std::make_unique<RawClient>(CreateEnetClient("127.0.0.1", server_.port())));
        return *clients_.back();
    }
    // Polls every client until `done` holds; the bound only keeps a broken run from hanging.
    bool PollUntil(const std::function<bool()>& done, double seconds = 10.0) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline and before any polling, so one that already
        // holds returns true at once.
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            // A paused client is skipped and therefore stops reading from its connection.
            for (auto& c : clients_)
                if (!c->paused) c->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Hello(RawClient& c, const std::string& nick) {
        if (!PollUntil([&] { return c.IsConnected(); })) return false;
        c.Send(OpCode::Hello,
               Message().Set(Key(Param::NickName), Value(nick)).Set(Key(Param::AppVersion), Value("1")));
        return PollUntil([&] { return c.Response(OpCode::Hello) != nullptr; });
    }

    // Ends every reference handed out by Client(), so call it before creating the clients a test
    // will use.
    void Restart(const std::vector<std::string>& args) {
        clients_.clear();
        server_.Stop();
        ASSERT_TRUE(server_.Start(KORA_SERVER_EXE, args)) << server_.error();
    }
    // Greets and creates (first) or joins `room`; the actor number lands in the client.
    bool Enter(RawClient& c, const std::string& nick, const std::string& room, bool create,
               Message options = {}) {
        if (!Hello(c, nick)) return false;
        const OpCode op = create ? OpCode::CreateRoom : OpCode::JoinRoom;
        options.Set(Key(Param::RoomName), Value(room));
        c.Send(op, options);
        // A response must exist before its result means anything, and the actor number is read
        // only after Ok.
        if (!PollUntil([&] { return c.Response(op) != nullptr; }) || c.Result(op) != ReturnCode::Ok)
            return false;
        c.actor = *c.Response(op)->Get<int32_t>(Key(Param::ActorNr));
        return true;
    }

    // Declared before clients_, so the clients are destroyed first and the server after them.
    ServerProcess server_;
    std::vector<std::unique_ptr<RawClient>> clients_;
};

}  // namespace kora::net::test
