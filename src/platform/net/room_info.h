#pragma once
// A room as the lobby lists it, and the options a room is created with.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/value.h"

namespace kora::net {

struct RoomInfo {
    std::string Name;
    int32_t PlayerCount = 0;
    int32_t MaxPlayers = 0;
    bool IsOpen = true;
    bool IsVisible = true;
    bool RemovedFromList = false;
    ValueTable CustomProperties;  // the lobby-visible keys only
};

struct RoomOptions {
    int32_t MaxPlayers = 0;  // 0: no limit
    bool IsOpen = true;
    bool IsVisible = true;
    bool CleanupCacheOnLeave = true;
    bool PublishUserId = false;
    ValueTable CustomRoomProperties;
    std::vector<std::string> CustomRoomPropertiesForLobby;
    // Room keys that only the master client may write; the service refuses everyone else's writes to them.
    std::vector<std::string> MasterClientKeys;
    std::string JoinSecret;  // empty: anyone may join
};

}  // namespace kora::net
