#include "core/network_helper.h"

#include "core/properties_keys.h"
#include "core/property_values.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

namespace kora {

std::optional<std::string> gx_NetworkHelper::myTeam() const {
    RoomConnection* c = RoomConnection::Current();
    const RoomPlayer* local = c ? c->LocalPlayer() : nullptr;
    if (local == nullptr) return std::nullopt;
    return PropertyValues::String(local->customProperties, PropertiesKeys::TeamKey);
}

bool gx_NetworkHelper::isRoomReady() const {
    RoomConnection* c = RoomConnection::Current();
    return c != nullptr && c->isConnected() && c->inRoom();
}

bool gx_NetworkHelper::isConnected() const {
    RoomConnection* c = RoomConnection::Current();
    return c != nullptr && c->isConnected();
}

Transform& gx_NetworkHelper::Root() const {
    return transform().root();
}

Transform* gx_NetworkHelper::Parent() const {
    return transform().parent();
}

GameObject* gx_NetworkHelper::FindNetworkPlayer(const RoomPlayer* p) const {
    if (p == nullptr) return nullptr;
    return GameObject::Find(p->nickName);
}

std::optional<std::string> gx_NetworkHelper::GetTeam(const RoomPlayer* p) const {
    if (p == nullptr || !isConnected()) return std::nullopt;
    return PropertyValues::String(p->customProperties, PropertiesKeys::TeamKey);
}

Team gx_NetworkHelper::GetTeamEnum(const RoomPlayer* p) const {
    auto team = GetTeam(p);
    if (team == "Recon") return Team::Recon;
    if (team == "Delta") return Team::Delta;
    return Team::All;
}

GameMode gx_NetworkHelper::GetGameMode() {
    if (!isRoomReady()) return GameMode::FFA;
    if (GameModeDownloaded) return mGameMode;
    auto text =
        PropertyValues::String(RoomConnection::Current()->RoomProperties(), PropertiesKeys::GameModeKey);
    if (text) {
        if (auto mode = GameModeFromName(*text)) {
            mGameMode = *mode;
            GameModeDownloaded = true;
        }
    }
    return mGameMode;
}

std::string gx_NetworkHelper::LocalName() const {
    RoomConnection* c = RoomConnection::Current();
    if (c == nullptr || !c->isConnected()) return "None";
    return c->NickName();
}

const std::vector<const RoomPlayer*>& gx_NetworkHelper::GetPlayersInTeam(std::string_view team) {
    PlayerList.clear();
    RoomConnection* c = RoomConnection::Current();
    if (c == nullptr || !c->inRoom()) return PlayerList;
    std::vector<const RoomPlayer*> all;
    c->Players(all);
    for (const RoomPlayer* p : all) {
        if (PropertyValues::String(p->customProperties, PropertiesKeys::TeamKey) == team)
            PlayerList.push_back(p);
    }
    return PlayerList;
}

}  // namespace kora
