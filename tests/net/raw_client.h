/*
 * Wraps one transport so that a test can send operations and inspect the replies. Incoming data
 * enters only through Poll, which decodes it and appends it to inbox; the lookups just search that
 * list. A test therefore sends, lets the service run and polls before it looks.
 */
#pragma once
// A protocol-level client for driving the service in tests: sends operations, keeps every decoded event.

#include <memory>
#include <vector>

#include "platform/net/codec.h"
#include "platform/net/protocol.h"
#include "platform/net/transport.h"

namespace kora::net::test {

class RawClient {
  public:
    explicit RawClient(std::unique_ptr<ClientTransport> transport) : transport_(std::move(transport)) {
        transport_->Connect();
    }

    void Send(OpCode op, Message m = {}, Channel channel = Channel::Reliable) {
        // Overwrites the message's own code, so callers fill in only the parameters.
        m.code = Code(op);
        SendBytes(EncodeMessage(m), channel);
    }
    // Skips the encoder, which lets a test send bytes that are no valid message.
    void SendBytes(const std::vector<uint8_t>& bytes, Channel channel = Channel::Reliable) {
        transport_->Send(channel, bytes);
    }

    void Poll() {
        std::vector<TransportEvent> events;
        transport_->Poll(events);
        for (auto& ev : events) {
            if (ev.type == TransportEvent::Type::Disconnected) {
                disconnected = true;
                cause = ev.cause;
            } else if (ev.type == TransportEvent::Type::Received) {
                auto d = DecodeMessage(ev.bytes);
                // Bytes that do not decode leave no entry in inbox.
                if (d.ok()) inbox.push_back(std::move(d.value));
            }
        }
    }

    std::vector<Message> All(EventCode code) const {
        std::vector<Message> out;
        for (const auto& m : inbox)
            if (m.code == Code(code)) out.push_back(m);
        return out;
    }
    // The last response to `op`, or null.
    const Message* Response(OpCode op) const {
        // Searches from the newest message back. The pointer leads into inbox, so a later Poll
        // that appends may invalidate it.
        for (auto it = inbox.rbegin(); it != inbox.rend(); ++it) {
            if (it->code != Code(EventCode::Response)) continue;
            const auto* o = it->Get<uint8_t>(Key(Param::OpCode));
            if (o && *o == Code(op)) return &*it;
        }
        return nullptr;
    }
    ReturnCode Result(OpCode op) const {
        const Message* r = Response(op);
        // -1 stands for "no answer yet". A response that is found must carry an int32 ReturnCode,
        // as it is dereferenced unchecked.
        if (!r) return static_cast<ReturnCode>(-1);
        return static_cast<ReturnCode>(*r->Get<int32_t>(Key(Param::ReturnCode)));
    }
    bool IsConnected() const { return transport_->IsConnected(); }

    std::vector<Message> inbox;
    bool disconnected = false;
    DisconnectCause cause = DisconnectCause::None;
    // Set from outside; no method here reads or writes it.
    int32_t actor = 0;
    bool paused = false;  // a fixture that polls every client skips this one (a peer that stops reading)

  private:
    std::unique_ptr<ClientTransport> transport_;
};

}  // namespace kora::net::test
