/*
 * Turns return codes and disconnect causes into strings, and supplies a clock that counts elapsed
 * seconds. Each enum has two switches to keep in step with it: one gives the enumerator's own
 * spelling, the other a phrase for people. A value outside the enum drops past its switch to a
 * fallback, so callers get a non-null string literal that they need not free.
 */
#include "platform/net/protocol.h"

#include <chrono>

#include "platform/net/transport.h"

namespace kora::net {

const char* ReturnCodeName(ReturnCode code) {
    switch (code) {
        case ReturnCode::Ok:
            return "Ok";
        case ReturnCode::InvalidRequest:
            return "InvalidRequest";
        case ReturnCode::NotAllowed:
            return "NotAllowed";
        case ReturnCode::RoomFull:
            return "RoomFull";
        case ReturnCode::RoomClosed:
            return "RoomClosed";
        case ReturnCode::RoomNotFound:
            return "RoomNotFound";
        case ReturnCode::RoomExists:
            return "RoomExists";
        case ReturnCode::NoMatchFound:
            return "NoMatchFound";
        case ReturnCode::WrongSecret:
            return "WrongSecret";
        case ReturnCode::CompareFailed:
            return "CompareFailed";
        case ReturnCode::AlreadyInRoom:
            return "AlreadyInRoom";
        case ReturnCode::NotInRoom:
            return "NotInRoom";
        case ReturnCode::Timeout:
            return "Timeout";
    }
    // Reached by a number without an enumerator, for example 13 cast to ReturnCode, as Timeout =
    // 12 is the last one. With no default label in the switch, compilers can warn when a new
    // enumerator has no case.
    return "Unknown";
}

// The phrases start in lower case and have no full stop, so they can be set into a longer line,
// for example after a room name and a colon.
const char* ReturnCodeText(ReturnCode code) {
    switch (code) {
        case ReturnCode::Ok:
            return "done";
        case ReturnCode::InvalidRequest:
            return "the request was malformed";
        case ReturnCode::NotAllowed:
            return "the request is not allowed";
        case ReturnCode::RoomFull:
            return "the room is full";
        case ReturnCode::RoomClosed:
            return "the room is closed";
        case ReturnCode::RoomNotFound:
            return "no room has that name";
        case ReturnCode::RoomExists:
            return "a room of that name exists already";
        case ReturnCode::NoMatchFound:
            return "no open room matches";
        case ReturnCode::WrongSecret:
            return "the room's password is wrong";
        case ReturnCode::CompareFailed:
            return "the value changed meanwhile";
        case ReturnCode::AlreadyInRoom:
            return "the client is in a room already";
        case ReturnCode::NotInRoom:
            return "the client is not in a room";
        // Describes a wait that the client itself gave up, as this code doesn't come from the
        // service.
        case ReturnCode::Timeout:
            return "the service did not answer in time";
    }
    return "an unknown answer";
}

const char* DisconnectCauseName(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "None";
        case DisconnectCause::DisconnectByClientLogic:
            return "DisconnectByClientLogic";
        case DisconnectCause::DisconnectByServerLogic:
            return "DisconnectByServerLogic";
        case DisconnectCause::ServerTimeout:
            return "ServerTimeout";
        case DisconnectCause::ClientTimeout:
            return "ClientTimeout";
        case DisconnectCause::InvalidRegion:
            return "InvalidRegion";
        case DisconnectCause::MaxCcuReached:
            return "MaxCcuReached";
        case DisconnectCause::InvalidAuthentication:
            return "InvalidAuthentication";
        case DisconnectCause::ConnectFailed:
            return "ConnectFailed";
        case DisconnectCause::ProtocolViolation:
            return "ProtocolViolation";
        case DisconnectCause::RateLimited:
            return "RateLimited";
        case DisconnectCause::ConnectTimeout:
            return "ConnectTimeout";
        case DisconnectCause::SendQueueFull:
            return "SendQueueFull";
    }
    return "Unknown";
}

const char* DisconnectCauseText(DisconnectCause cause) {
    switch (cause) {
        case DisconnectCause::None:
            return "no cause given";
        case DisconnectCause::DisconnectByClientLogic:
            return "this client closed the connection";
        case DisconnectCause::DisconnectByServerLogic:
            return "the server closed the connection";
        // The two timeouts differ in direction: here the client hears nothing from the server,
        // while in ClientTimeout the server hears nothing from the client.
        case DisconnectCause::ServerTimeout:
            return "the server stopped answering";
        case DisconnectCause::ClientTimeout:
            return "the server stopped hearing from this client";
        case DisconnectCause::InvalidRegion:
            return "the region is unknown";
        case DisconnectCause::MaxCcuReached:
            return "the server is full";
        // The wording is narrower than the enumerator's name: it tells the reader of a mismatch of
        // games, not of a bad login.
        case DisconnectCause::InvalidAuthentication:
            return "the server serves another game";
        case DisconnectCause::ConnectFailed:
            return "the server could not be reached";
        case DisconnectCause::ProtocolViolation:
            return "the server refused a malformed message";
        case DisconnectCause::RateLimited:
            return "this client sent more messages than the server allows";
        // Kept apart from ConnectFailed: here the attempt ran out of time, there the server could
        // not be reached.
        case DisconnectCause::ConnectTimeout:
            return "the server did not answer within the connect timeout";
        // Concerns traffic towards this client, whereas RateLimited concerns what the client
        // sends.
        case DisconnectCause::SendQueueFull:
            return "this client fell too far behind what the server sent it";
    }
    return "an unknown cause";
}

// Each call fixes its own zero point, so readings of two clocks made at different moments can't be
// compared, while copies of one clock agree. The steady clock keeps the readings from running
// backwards when the system time is changed.
Clock SteadyClock() {
    const auto start = std::chrono::steady_clock::now();
    // The start is captured by value because the local is gone once the function returns. The
    // result is in fractional seconds: 1500 ms after the start it reads 1.5.
    return
        [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

}  // namespace kora::net
