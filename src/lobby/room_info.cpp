/*
 * Shows one listed room and handles the press of its join button. GetInfo keeps a copy of the
 * room, and everything later, from the labels to the join checks, is answered from that copy, so
 * it is only as fresh as the last GetInfo call. JoinRoom tests the ping first, then either joins
 * an open room by name or hands a room with a password to the lobby.
 */
#include "lobby/room_info.h"

#include "core/properties_keys.h"
#include "core/property_values.h"
#include "lobby/lobby.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_RoomInfo) {
    d.Field("RoomNameText", &gx_RoomInfo::RoomNameText);
    d.Field("MapNameText", &gx_RoomInfo::MapNameText);
    d.Field("PlayersText", &gx_RoomInfo::PlayersText);
    d.Field("GameModeText", &gx_RoomInfo::GameModeText);
    d.Field("PingText", &gx_RoomInfo::PingText);
    d.Field("MaxKillText", &gx_RoomInfo::MaxKillText);
    d.Field("JoinButton", &gx_RoomInfo::JoinButton);
    d.Field("FullText", &gx_RoomInfo::FullText);
    d.Field("PrivateUI", &gx_RoomInfo::PrivateUI);
}
KORA_UI_METHOD(gx_RoomInfo, JoinRoom);

namespace {

void SetText(const Ref<Text>& text, std::string value) {
    // Labels are optional: an unassigned one is skipped.
    if (Text* t = text.get()) t->text = std::move(value);
}

void Show(const Ref<GameObject>& go, bool show) {
    if (GameObject* g = go.get()) g->SetActive(show);
}

}  // namespace

void gx_RoomInfo::GetInfo(const net::RoomInfo& room) {
    // Stored first because maxPing, password and hasFreeSeat below read the copy, not the
    // argument; filled later, they would describe the previous room.
    cacheInfo = room;
    Lobby = gx_Lobby::Instance();
    const net::ValueTable& p = room.CustomProperties;
    // Room names and the texts of their properties come from other players: shown, never read as markup.
    SetText(RoomNameText, RichText::Escape(room.Name));
    // A room without this property gets an empty label.
    SetText(MapNameText,
            RichText::Escape(PropertyValues::String(p, PropertiesKeys::CustomSceneName).value_or("")));
    SetText(GameModeText,
            RichText::Escape(PropertyValues::String(p, PropertiesKeys::GameModeKey).value_or("")));
    SetText(PlayersText, Format("{0}/{1}", room.PlayerCount, room.MaxPlayers));
    SetText(MaxKillText, Format("{0} Kills", PropertyValues::Int(p, PropertiesKeys::RoomMaxKills)));
    SetText(PingText, Format("{0} ms", maxPing()));
    Show(PrivateUI, !password().empty());
    // The button and the full mark are opposites: 7 of 8 players shows the button, 8 of 8 the
    // mark. A maximum of 0 or less counts as no limit.
    Show(JoinButton, hasFreeSeat());
    Show(FullText, !hasFreeSeat());
}

int gx_RoomInfo::maxPing() const {
    return PropertyValues::Int(cacheInfo.CustomProperties, PropertiesKeys::MaxPing);
}

// Empty when the room has no such property, which GetInfo and JoinRoom both take to mean an open
// room.
std::string gx_RoomInfo::password() const {
    return PropertyValues::String(cacheInfo.CustomProperties, PropertiesKeys::RoomPassworld).value_or("");
}

void gx_RoomInfo::JoinRoom() {
    gx_Lobby* lobby = Lobby.get();
    // Lobby is set by GetInfo, so a press before that, or without a lobby, does nothing.
    if (lobby == nullptr) return;
    net::NetworkClient& client = net::NetworkClient::Get();
    const int limit = maxPing();
    // A limit of 0 means none. Otherwise reaching it is enough to be refused: with 100, a ping of
    // 99 passes and 100 does not.
    if (limit != 0 && client.GetPing() >= limit) {
        lobby->ShowMaxPingMessage();
        return;
    }
    if (password().empty()) {
        lobby->ShowFade();
        // The seat count is tested again because this method does not depend on the button being
        // hidden.
        if (hasFreeSeat()) lobby->JoinListedRoom(cacheInfo.Name, {});
        return;
    }
    // The lobby gets this entry itself and carries on from here; no seat check has been made on
    // this path.
    lobby->CheckRoomPassword(*this);
}

}  // namespace kora
