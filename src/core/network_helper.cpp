/*
 * Answers the questions networked components share, about connection, room, teams and views, by
 * asking the NetworkClient at the time of the call. Two results are kept in the component itself:
 * the game mode, once it has been read successfully, and PlayerList, which GetPlayersInTeam
 * refills. Without a room the queries for team and mode fall back to nullopt or a default, so
 * callers need no check of their own first.
 */
#include "core/network_helper.h"

#include "core/properties_keys.h"
#include "core/property_values.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"

namespace kora {

net::NetView* gx_NetworkHelper::networkView() const {
    return GetComponent<net::NetView>();
}

std::optional<std::string> gx_NetworkHelper::myTeam() const {
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) return std::nullopt;
    return PropertyValues::String(client.LocalPlayer().CustomProperties(), PropertiesKeys::TeamKey);
}

bool gx_NetworkHelper::isRoomReady() const {
    net::NetworkClient& client = net::NetworkClient::Get();
    return client.IsConnected() && client.InRoom();
}

bool gx_NetworkHelper::isConnected() const {
    return net::NetworkClient::Get().IsConnected();
}

bool gx_NetworkHelper::isMine() const {
    net::NetView* view = networkView();
    return view != nullptr && view->IsMine();
}

Transform& gx_NetworkHelper::Root() const {
    return transform().root();
}

Transform* gx_NetworkHelper::Parent() const {
    return transform().parent();
}

GameObject* gx_NetworkHelper::FindPlayerRoot(int view) const {
    net::NetView* v = FindPlayerView(view);
    return v ? &v->gameObject() : nullptr;
}

net::NetView* gx_NetworkHelper::FindPlayerView(int view) const {
    return net::NetworkClient::Get().FindView(view);
}

net::NetView* gx_NetworkHelper::GetNetworkView(GameObject* go) const {
    if (go == nullptr) return nullptr;
    // A view on the object itself wins; the children are searched only when it has none.
    if (auto* v = go->GetComponent<net::NetView>()) return v;
    return go->GetComponentInChildren<net::NetView>(true);
}

GameObject* gx_NetworkHelper::FindNetworkPlayer(net::Player p) const {
    if (!p.Exists()) return nullptr;
    // Found by object name alone, so the result depends on the player's object bearing the
    // nickname as its name.
    return GameObject::Find(p.NickName());
}

std::optional<std::string> gx_NetworkHelper::GetTeam(net::Player p) const {
    if (!p.IsValid() || !isConnected()) return std::nullopt;
    return PropertyValues::String(p.CustomProperties(), PropertiesKeys::TeamKey);
}

Team gx_NetworkHelper::GetTeamEnum(net::Player p) const {
    auto team = GetTeam(p);
    // An empty optional is unequal to any text, so a missing team fails both comparisons and ends
    // as Team::All.
    if (team == "Recon") return Team::Recon;
    if (team == "Delta") return Team::Delta;
    return Team::All;
}

GameMode gx_NetworkHelper::GetGameMode() {
    // Tested before the cache, so FFA is returned outside a room even if another mode was cached
    // earlier.
    if (!isRoomReady()) return GameMode::FFA;
    if (GameModeDownloaded) return mGameMode;
    auto text =
        PropertyValues::String(net::NetworkClient::Get().RoomProperties(), PropertiesKeys::GameModeKey);
    // Missing or unknown text leaves GameModeDownloaded false, so the property is read again on
    // the next call and mGameMode, FFA by default, is returned meanwhile. The text "CTF" would be
    // cached as GameMode::CTF.
    if (text) {
        if (auto mode = GameModeFromName(*text)) {
            mGameMode = *mode;
            GameModeDownloaded = true;
        }
    }
    return mGameMode;
}

std::string gx_NetworkHelper::LocalName() const {
    net::NetworkClient& client = net::NetworkClient::Get();
    return client.IsConnected() ? client.NickName() : "None";
}

const std::vector<net::Player>& gx_NetworkHelper::GetPlayersInTeam(std::string_view team) {
    // Cleared before the room check, so a caller outside a room gets an empty list and not the
    // previous one. The returned reference is to this member: the next call on the same component
    // overwrites it.
    PlayerList.clear();
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) return PlayerList;
    for (net::Player p : client.PlayerList()) {
        if (PropertyValues::String(p.CustomProperties(), PropertiesKeys::TeamKey) == team)
            PlayerList.push_back(p);
    }
    return PlayerList;
}

}  // namespace kora
