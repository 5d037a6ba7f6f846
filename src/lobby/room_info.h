#pragma once
// One entry of the lobby's room list: the listed room's name, map, mode, players, kill and ping limits, the
// private mark, and the join button while there is a free seat.

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/net/room_info.h"
#include "platform/ui/text.h"

namespace kora {

class gx_Lobby;

class gx_RoomInfo : public Component {
  public:
    Ref<Text> RoomNameText;
    Ref<Text> MapNameText;
    Ref<Text> PlayersText;
    Ref<Text> GameModeText;
    Ref<Text> PingText;
    Ref<Text> MaxKillText;
    Ref<GameObject> JoinButton;
    Ref<GameObject> FullText;
    Ref<GameObject> PrivateUI;
    net::RoomInfo cacheInfo;
    Ref<gx_Lobby> Lobby;

    void GetInfo(const net::RoomInfo& room);
    // Bound to the join button.
    void JoinRoom();

    int maxPing() const;
    std::string password() const;
    bool hasFreeSeat() const {
        return cacheInfo.MaxPlayers <= 0 || cacheInfo.PlayerCount < cacheInfo.MaxPlayers;
    }
};

}  // namespace kora
