// The service's relay path: streams, calls and events that are not cached go out as the bytes they came in,
// with the sender stamp and the service time added, so the busiest traffic is never decoded into values or
// encoded again. What the path cannot vouch for (cached calls and events, unusual encodings, bad input) it
// leaves to the full decoder and the handlers in service.cpp, which route the same way.

#include <algorithm>
#include <array>

#include "platform/net/service.h"

namespace kora::net {

namespace {

// Targets of one event beyond this many take the full decoder.
constexpr size_t kMaxScannedTargets = 64;

constexpr uint8_t kEmptyArray = 0x90;

// A message's list of actors, which overrides its target when given.
struct TargetList {
    std::array<int32_t, kMaxScannedTargets> actors{};
    size_t count = 0;
    bool given = false;
};

// False for a list the scan cannot read (or a longer one): the full decoder takes the message.
bool ScanTargets(const MessageScan& scan, TargetList& list) {
    list.given = scan.Has(Key(Param::TargetActors));
    if (!list.given) return true;
    const auto n = scan.Ints(Key(Param::TargetActors), list.actors);
    if (!n) return false;
    list.count = *n;
    return true;
}

// Each listed actor in the room once, however often it is named: a repeated target must not multiply the
// traffic.
template <typename Send>
void ForEachTarget(TargetList& list, const Room& room, Send send) {
    const auto first = list.actors.begin(), end = first + static_cast<std::ptrdiff_t>(list.count);
    std::sort(first, end);
    const auto last = std::unique(first, end);
    for (auto it = first; it != last; ++it)
        if (const RoomActor* a = room.FindActor(*it)) send(*a);
}

}  // namespace

bool Service::Relay(Peer& peer, Channel channel, std::span<const uint8_t> bytes) {
    if (!peer.hello || peer.roomNumber == 0) return false;
    if (!scan_.Scan(bytes, options_.limits)) return false;
    const auto op = static_cast<OpCode>(scan_.code());
    if (channel == Channel::Unreliable && op != OpCode::Stream) return false;
    Room* room = RoomOf(peer);
    if (!room) return false;
    switch (op) {
        case OpCode::Stream:
            return RelayStream(peer, *room, channel);
        case OpCode::Rpc:
            return RelayRpc(peer, *room);
        case OpCode::RaiseEvent:
            return RelayEvent(peer, *room);
        default:
            return false;
    }
}

void Service::BeginRelay(EventCode code, size_t entries, int32_t sender) {
    relay_.clear();
    relay_.push_back(0x92);
    relay_.push_back(Code(code));
    AppendMapHeader(relay_, entries + 2);  // with Sender and ServerTime
    relay_.push_back(Key(Param::Sender));
    AppendInt(relay_, sender);
}

void Service::AppendRaw(Param key, std::span<const uint8_t> raw) {
    relay_.push_back(Key(key));
    relay_.insert(relay_.end(), raw.begin(), raw.end());
}

bool Service::EndRelay() {
    relay_.push_back(Key(Param::ServerTime));
    AppendDouble(relay_, Now());
    if (relay_.size() <= options_.limits.maxMessageBytes) return true;
    Log(LogLevel::Warning, "event " + std::to_string(relay_[1]) + " of " + std::to_string(relay_.size()) +
                               " bytes is over the message limit and was not sent");
    return false;
}

bool Service::RelayStream(Peer& peer, Room& room, Channel channel) {
    const auto view = scan_.Int(Key(Param::ViewId));
    if (!view || !scan_.IsArray(Key(Param::Data))) return false;
    if (!OwnsStream(room, *view, peer.actor)) return true;
    BeginRelay(EventCode::Stream, 2, peer.actor);
    AppendRaw(Param::ViewId, scan_.Raw(Key(Param::ViewId)));
    AppendRaw(Param::Data, scan_.Raw(Key(Param::Data)));
    if (EndRelay()) BroadcastBytes(room, channel, Code(EventCode::Stream), relay_, peer.actor);
    return true;
}

bool Service::RelayRpc(Peer& peer, Room& room) {
    const auto view = scan_.Int(Key(Param::ViewId));
    const auto method = scan_.String(Key(Param::Method));
    if (!view || !method || method->empty()) return false;
    uint8_t target = static_cast<uint8_t>(RpcTarget::All);
    if (scan_.Has(Key(Param::Target))) {
        const auto t = scan_.Byte(Key(Param::Target));
        if (!t) return false;
        target = *t;
    }
    int32_t player = 0;
    if (scan_.Has(Key(Param::ActorNr))) {
        const auto a = scan_.Int(Key(Param::ActorNr));
        if (!a) return false;
        player = *a;
    }
    if (scan_.Has(Key(Param::Args)) && !scan_.IsArray(Key(Param::Args))) return false;
    TargetList targets;
    if (!ScanTargets(scan_, targets)) return false;
    const auto kind = static_cast<RpcTarget>(target);
    // Buffered calls go into the room cache as values; out-of-range targets are the full path's to refuse.
    if (target > static_cast<uint8_t>(RpcTarget::AllBufferedViaServer) || kind == RpcTarget::AllBuffered ||
        kind == RpcTarget::OthersBuffered || kind == RpcTarget::AllBufferedViaServer)
        return false;
    if (!ValidView(room, *view)) {
        // Calls may race with a destroy; not the sender's fault.
        Log(LogLevel::Debug,
            "call " + std::string(*method) + " to unknown view " + std::to_string(*view) + " dropped");
        return true;
    }
    const RoomActor* to = nullptr;
    if (!targets.given && (kind == RpcTarget::MasterClient || kind == RpcTarget::Player)) {
        to = room.FindActor(kind == RpcTarget::Player ? player : room.master);
        if (!to) return true;
    }
    BeginRelay(EventCode::Rpc, 3, peer.actor);
    AppendRaw(Param::ViewId, scan_.Raw(Key(Param::ViewId)));
    AppendRaw(Param::Method, scan_.Raw(Key(Param::Method)));
    if (scan_.Has(Key(Param::Args)))
        AppendRaw(Param::Args, scan_.Raw(Key(Param::Args)));
    else
        AppendRaw(Param::Args, std::span<const uint8_t>(&kEmptyArray, 1));
    if (!EndRelay()) return true;
    const uint8_t code = Code(EventCode::Rpc);
    if (targets.given) {
        ForEachTarget(targets, room,
                      [&](const RoomActor& a) { SendBytes(a.peer, Channel::Reliable, code, relay_); });
        return true;
    }
    if (to)
        SendBytes(to->peer, Channel::Reliable, code, relay_);
    else
        // The sender ran its own copy already for All; AllViaServer comes back to it too.
        BroadcastBytes(room, Channel::Reliable, code, relay_,
                       kind == RpcTarget::AllViaServer ? 0 : peer.actor);
    return true;
}

bool Service::RelayEvent(Peer& peer, Room& room) {
    const auto code = scan_.Byte(Key(Param::EventCode));
    if (!code) return false;
    uint8_t receivers = 0;
    if (scan_.Has(Key(Param::Receivers))) {
        const auto r = scan_.Byte(Key(Param::Receivers));
        if (!r) return false;
        receivers = *r;
    }
    if (scan_.Has(Key(Param::Cache))) {
        const auto c = scan_.Byte(Key(Param::Cache));
        // Cached events go into the room cache as values.
        if (!c || *c != 0) return false;
    }
    TargetList targets;
    if (!ScanTargets(scan_, targets)) return false;
    if (*code > kMaxUserEventCode || receivers > static_cast<uint8_t>(ReceiverGroup::MasterClient))
        return false;
    const bool data = scan_.Has(Key(Param::Data));
    BeginRelay(EventCode::CustomEvent, data ? 2 : 1, peer.actor);
    AppendRaw(Param::EventCode, scan_.Raw(Key(Param::EventCode)));
    if (data) AppendRaw(Param::Data, scan_.Raw(Key(Param::Data)));
    if (!EndRelay()) return true;
    const uint8_t event = Code(EventCode::CustomEvent);
    if (targets.given) {
        ForEachTarget(targets, room,
                      [&](const RoomActor& a) { SendBytes(a.peer, Channel::Reliable, event, relay_); });
        return true;
    }
    switch (static_cast<ReceiverGroup>(receivers)) {
        case ReceiverGroup::Others:
            BroadcastBytes(room, Channel::Reliable, event, relay_, peer.actor);
            break;
        case ReceiverGroup::All:
            BroadcastBytes(room, Channel::Reliable, event, relay_, 0);
            break;
        case ReceiverGroup::MasterClient:
            if (const RoomActor* a = room.FindActor(room.master))
                SendBytes(a->peer, Channel::Reliable, event, relay_);
            break;
    }
    return true;
}

}  // namespace kora::net
