#pragma once
// Base of the networked game components: the room, the local player, team helpers and the object's networked
// view over this runtime's room client, and the component's own cache of the room's game mode.

#include <optional>
#include <string>
#include <vector>

#include "core/match_types.h"
#include "platform/engine/component.h"
#include "platform/net/player.h"

namespace kora {

class GameObject;
class Transform;
namespace net {
class NetView;
}

class gx_NetworkHelper : public Component {
  public:
    GameMode mGameMode = GameMode::FFA;
    std::vector<net::Player> PlayerList;  // scratch list of GetPlayersInTeam
    bool GameModeDownloaded = false;

    // The networked view on this object, or null.
    net::NetView* networkView() const;
    // The local player's "Team" text, or none.
    std::optional<std::string> myTeam() const;
    bool isRoomReady() const;
    bool isConnected() const;
    // This object's view belongs to the local client (false without a view).
    bool isMine() const;
    Transform& Root() const;
    Transform* Parent() const;
    // The object of the view with that id, or null.
    GameObject* FindPlayerRoot(int view) const;
    net::NetView* FindPlayerView(int view) const;
    // The view on `go`, else the first one among its children; null for none.
    net::NetView* GetNetworkView(GameObject* go) const;
    // The scene object named after the player's nickname, or null.
    GameObject* FindNetworkPlayer(net::Player p) const;
    // The player's "Team" text; none for no player or when not connected.
    std::optional<std::string> GetTeam(net::Player p) const;
    // Recon, Delta, anything else (none, not connected) All.
    Team GetTeamEnum(net::Player p) const;
    // The room's mode, cached by this component once read; FFA when not in a room.
    GameMode GetGameMode();
    bool isOneTeamMode() { return GetGameMode() == GameMode::FFA; }
    // The local nickname when connected, else "None".
    std::string LocalName() const;
    // Replaces PlayerList with the room's players whose "Team" text equals `team`, and returns it.
    const std::vector<net::Player>& GetPlayersInTeam(std::string_view team);
};

}  // namespace kora
