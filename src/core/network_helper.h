#pragma once
// Base of the networked game components: the room, the local player and team helpers over this runtime's
// room connection, and the component's own cache of the room's game mode.

#include <optional>
#include <string>
#include <vector>

#include "core/match_types.h"
#include "core/room_connection.h"
#include "platform/engine/component.h"

namespace kora {

class GameObject;
class Transform;

class gx_NetworkHelper : public Component {
  public:
    GameMode mGameMode = GameMode::FFA;
    std::vector<const RoomPlayer*> PlayerList;  // scratch list of GetPlayersInTeam, valid for this frame
    bool GameModeDownloaded = false;

    // The local player's "Team" text, or none.
    std::optional<std::string> myTeam() const;
    bool isRoomReady() const;
    bool isConnected() const;
    Transform& Root() const;
    Transform* Parent() const;
    // The scene object named after the player's nickname, or null.
    GameObject* FindNetworkPlayer(const RoomPlayer* p) const;
    // The player's "Team" text; none for no player or when not connected.
    std::optional<std::string> GetTeam(const RoomPlayer* p) const;
    // Recon, Delta, anything else (none, not connected) All.
    Team GetTeamEnum(const RoomPlayer* p) const;
    // The room's mode, cached by this component once read; FFA when not in a room.
    GameMode GetGameMode();
    bool isOneTeamMode() { return GetGameMode() == GameMode::FFA; }
    // The local nickname when connected, else "None".
    std::string LocalName() const;
    // Replaces PlayerList with the room's players whose "Team" text equals `team`, and returns it.
    const std::vector<const RoomPlayer*>& GetPlayersInTeam(std::string_view team);
};

}  // namespace kora
