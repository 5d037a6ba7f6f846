// The relay path in steady state takes no memory from the allocator: a room's streams, calls and events go
// through a service whose transport allocates nothing, while every allocation of the process is counted.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/net/codec.h"
#include "platform/net/protocol.h"
#include "platform/net/service.h"

// The replacements below pair malloc with free, which GCC cannot see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
}  // namespace

// Every plain form is replaced, so no allocation of the binary pairs the library's new with this free (the
// sanitizers check the pairing).
namespace {
void* Counted(size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    if (void* p = Counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Counted(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Counted(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace kora::net {
namespace {

// Hands the service scripted events in buffers it recycles, and keeps only what the set-up needs to see.
class ScriptedTransport final : public ServerTransport {
  public:
    void Connect(PeerId peer) {
        TransportEvent ev;
        ev.type = TransportEvent::Type::Connected;
        ev.peer = peer;
        queue_.push_back(std::move(ev));
    }
    void Receive(PeerId peer, const Message& m, Channel channel = Channel::Reliable) {
        TransportEvent ev;
        ev.peer = peer;
        ev.channel = channel;
        ev.bytes = EncodeMessage(m);
        queue_.push_back(std::move(ev));
    }
    // Keeps the scripted traffic to replay it without building events.
    void Replay(std::vector<TransportEvent> script) { script_ = std::move(script); }

    void Poll(std::vector<TransportEvent>& events) override {
        for (auto& ev : queue_)
            events.push_back(std::move(ev));
        queue_.clear();
        for (const auto& ev : script_) {
            TransportEvent& out = events.emplace_back();
            if (!spare_.empty()) {
                out.bytes = std::move(spare_.back());
                spare_.pop_back();
            }
            out.peer = ev.peer;
            out.channel = ev.channel;
            out.bytes.assign(ev.bytes.begin(), ev.bytes.end());
        }
    }
    void Recycle(std::vector<TransportEvent>& events) override {
        for (auto& ev : events)
            if (ev.bytes.capacity()) spare_.push_back(std::move(ev.bytes));
    }
    void Send(PeerId peer, Channel, std::span<const uint8_t> bytes) override {
        ++sent;
        if (keep) {
            auto d = DecodeMessage(bytes);
            if (d.ok()) inbox.emplace_back(peer, std::move(d.value));
        }
    }
    void Disconnect(PeerId, DisconnectCause) override { ++dropped; }
    uint64_t BytesSent() const override { return 0; }
    uint64_t BytesReceived() const override { return 0; }

    bool keep = true;
    uint64_t sent = 0;
    uint64_t dropped = 0;
    std::vector<std::pair<PeerId, Message>> inbox;

  private:
    std::vector<TransportEvent> queue_;
    std::vector<TransportEvent> script_;
    std::vector<std::vector<uint8_t>> spare_;
};

Message Op(OpCode op, std::initializer_list<std::pair<Param, Value>> items) {
    Message m(Code(op));
    for (const auto& [k, v] : items)
        m.Set(Key(k), v);
    return m;
}

TEST(RelayAllocationTest, RelayedStreamsCallsAndEventsAllocateNothingOnceRunning) {
    ScriptedTransport transport;
    double now = 0.0;
    Service service(transport, {}, [&] { return now; });
    auto tick = [&] {
        now += 0.01;
        service.Tick();
    };
    constexpr PeerId kPeers = 4;
    for (PeerId p = 1; p <= kPeers; ++p) {
        transport.Connect(p);
        transport.Receive(p, Op(OpCode::Hello, {{Param::AppVersion, Value("1")}}));
        transport.Receive(
            p, Op(p == 1 ? OpCode::CreateRoom : OpCode::JoinRoom, {{Param::RoomName, Value("r")}}));
        tick();
        transport.Receive(
            p, Op(OpCode::Instantiate,
                  {{Param::Template, Value("Player")},
                   {Param::ViewIds, Value(std::vector<int32_t>{static_cast<int32_t>(p) * 1000 + 1})}}));
        tick();
    }
    ASSERT_EQ(service.Stats().rooms, 1u);
    std::vector<TransportEvent> script;
    for (PeerId p = 1; p <= kPeers; ++p) {
        const int32_t view = static_cast<int32_t>(p) * 1000 + 1;
        const std::pair<Message, Channel> ops[] = {
            {Op(OpCode::Stream,
                {{Param::ViewId, Value(view)},
                 {Param::Data, Value(ValueArray{Value(1.0), Value(std::vector<float>(18, 0.5f))})}}),
             Channel::Unreliable},
            {Op(OpCode::Rpc, {{Param::ViewId, Value(view)},
                              {Param::Method, Value("Tick")},
                              {Param::Target, Value(static_cast<uint8_t>(RpcTarget::Others))},
                              {Param::Args, Value(ValueArray{Value(2.0)})}}),
             Channel::Reliable},
            {Op(OpCode::RaiseEvent, {{Param::EventCode, Value(uint8_t{3})},
                                     {Param::TargetActors, Value(std::vector<int32_t>{1, 2})},
                                     {Param::Data, Value(7)}}),
             Channel::Reliable},
        };
        for (const auto& [m, channel] : ops) {
            TransportEvent& ev = script.emplace_back();
            ev.peer = p;
            ev.channel = channel;
            ev.bytes = EncodeMessage(m);
        }
    }
    transport.Replay(std::move(script));
    transport.keep = false;
    // Warm-up: buffers and lists grow to their steady size.
    for (int i = 0; i < 20; ++i)
        tick();
    const uint64_t sentBefore = transport.sent;
    counting = true;
    for (int i = 0; i < 200; ++i)
        tick();
    counting = false;
    const uint64_t relayed = transport.sent - sentBefore;
    // Per tick and peer: a stream and a call to the three others, an event to actors 1 and 2.
    EXPECT_EQ(relayed, 200u * kPeers * 8);
    EXPECT_EQ(transport.dropped, 0u);
    EXPECT_EQ(allocations.load(), 0u) << "allocations while relaying " << relayed << " messages";
}

}  // namespace
}  // namespace kora::net
