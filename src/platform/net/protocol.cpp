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
    return "Unknown";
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
        case DisconnectCause::SendQueueFull:
            return "SendQueueFull";
    }
    return "Unknown";
}

Clock SteadyClock() {
    const auto start = std::chrono::steady_clock::now();
    return
        [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

}  // namespace kora::net
