/*
 * Registers the test components and their remote methods, and turns each call or callback that
 * reaches them into a short text line that tests can compare. A call's line holds the method and
 * its arguments, sometimes with the sender: damage 7 from actor 2 gives "Hit:7:2". Hit is
 * registered for two components, so one remote call can leave a line in both journals.
 */
#include "net_components.h"

#include "platform/engine/component_registry.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"

namespace kora::test {

KORA_COMPONENT(CallLog) {}
KORA_COMPONENT(SecondHandler) {}
KORA_COMPONENT(NetRecorder) {}
KORA_RPC(CallLog, Hit);
KORA_RPC(CallLog, Mark);
KORA_RPC(CallLog, Tagged);
KORA_RPC(CallLog, Aim);
KORA_RPC(SecondHandler, Hit);

void CallLog::Hit(int damage, const net::MessageInfo& info) {
    calls.push_back("Hit:" + std::to_string(damage) + ":" + std::to_string(info.Sender.ActorNumber()));
}
void CallLog::Tagged(std::string text, const net::MessageInfo& info) {
    calls.push_back("Tagged:" + text + (info.replayed ? ":replayed" : ":live"));
}

void CallLog::Mark(std::string text) {
    calls.push_back("Mark:" + text);
}
// Only x is recorded, cut to an integer, so tests should aim at whole numbers: x = 9 gives
// "Aim:9:" and the target's actor number.
void CallLog::Aim(Vector3 at, net::Player target) {
    calls.push_back("Aim:" + std::to_string(static_cast<int>(at.x)) + ":" +
                    std::to_string(target.ActorNumber()));
}
void SecondHandler::Hit(int damage) {
    calls.push_back("Second:" + std::to_string(damage));
}

void NetRecorder::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
    for (const auto& r : rooms)
        Add("room:" + r.Name + (r.RemovedFromList ? ":removed" : ""));
}
void NetRecorder::OnRoomPropertiesUpdate(const net::ValueTable& props) {
    for (const auto& [k, v] : props)
        Add("roomProp:" + k + "=" + v.ToString());
}
void NetRecorder::OnPlayerPropertiesUpdate(net::Player target, const net::ValueTable& props) {
    for (const auto& [k, v] : props)
        Add("playerProp:" + std::to_string(target.ActorNumber()) + ":" + k + "=" + v.ToString());
}
void NetRecorder::OnJoinedRoom() {
    Add("joined");
    if (pauseOnJoin) net::NetworkClient::Get().SetMessageQueueRunning(false);
}

// Matches at the start of a line only, so "disconnected" also counts
// "disconnected:ConnectTimeout", and an empty prefix counts every line.
size_t NetRecorder::Count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& l : lines)
        n += l.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace kora::test
