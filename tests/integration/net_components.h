#pragma once
// Components the integration tests put on networked objects: call journals and a callback recorder.

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/net/callbacks.h"
#include "platform/net/message_info.h"

namespace kora::test {

class CallLog : public Component {
  public:
    void Hit(int damage, const net::MessageInfo& info);
    void Mark(std::string text);
    // Records whether the call was replayed from the room's cache.
    void Tagged(std::string text, const net::MessageInfo& info);
    void Aim(Vector3 at, net::Player target);
    std::vector<std::string> calls;
};

// A second declarer of "Hit" on the same object.
class SecondHandler : public Component {
  public:
    void Hit(int damage);
    std::vector<std::string> calls;
};

class NetRecorder : public Component,
                    public net::IConnectionCallbacks,
                    public net::ILobbyCallbacks,
                    public net::IMatchmakingCallbacks,
                    public net::IInRoomCallbacks,
                    public net::IOnEventCallback {
  public:
    void OnConnectedToMaster() override { Add("connected"); }
    void OnDisconnected(net::DisconnectCause cause) override {
        Add(std::string("disconnected:") + net::DisconnectCauseName(cause));
    }
    void OnJoinedLobby() override { Add("lobby"); }
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override;
    void OnCreatedRoom() override { Add("created"); }
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(net::ReturnCode code, const std::string&) override {
        Add(std::string("joinFailed:") + net::ReturnCodeName(code));
    }
    void OnJoinRandomFailed(net::ReturnCode code, const std::string&) override {
        Add(std::string("randomFailed:") + net::ReturnCodeName(code));
    }
    void OnLeftRoom() override { Add("left"); }
    void OnPlayerEnteredRoom(net::Player p) override { Add("entered:" + std::to_string(p.ActorNumber())); }
    void OnPlayerLeftRoom(net::Player p) override { Add("leftRoom:" + p.NickName()); }
    void OnRoomPropertiesUpdate(const net::ValueTable& props) override;
    void OnPlayerPropertiesUpdate(net::Player target, const net::ValueTable& props) override;
    void OnMasterClientSwitched(net::Player p) override { Add("master:" + std::to_string(p.ActorNumber())); }
    void OnEvent(const net::EventData& e) override {
        Add("event:" + std::to_string(e.Code) + ":" + std::to_string(e.Sender));
    }

    void Add(std::string line) { lines.push_back(std::move(line)); }
    size_t Count(const std::string& prefix) const;
    std::vector<std::string> lines;
    // Pause the message queue on joining, as the lobby does before loading the match scene.
    bool pauseOnJoin = false;
};

}  // namespace kora::test
