#pragma once
// The room's kill feed (on the match object, next to its room settings and networked view): every
// kill and notice line of any client reaches every client through "AddNewKillFeed"; the local player's own
// kills wait in a queue for the local kill panel.
#include <string>
#include <vector>

#include "core/local_kill_info.h"
#include "core/network_helper.h"
#include "hud/kill_feed_line.h"
#include "platform/net/message_info.h"

namespace kora {

class gx_RoomSettings;
class gx_UIKillFeed;

class gx_KillFeed : public gx_NetworkHelper {
  public:
    enum class LocalKillDisplay : int {
        Individual = 0,  // one panel, the kills one after another
        Multiple = 1,    // one entry per kill, several at once
    };
    using LocalKillInfo = kora::LocalKillInfo;

    static gx_KillFeed* Instance();

    LocalKillDisplay m_LocalKillDisplay = LocalKillDisplay::Individual;
    float IndividualShowTime = 3.0f;
    Color SelfColor = Color(0, 1, 0, 1);
    Ref<gx_RoomSettings> setting;
    Ref<gx_UIKillFeed> UIReference;
    std::vector<LocalKillInfo> localKillsQueque;

    // The last 100 lines this client showed, oldest first: "<killer> <how> <killed>" and the line's gun id.
    std::vector<std::string> Lines;
    std::vector<int> GunIDs;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // A line raised on this client: sent unchanged to every client.
    void OnKillFeed(const std::string& kl, const std::string& kd, const std::string& hw,
                    const std::string& m_team, int gid, int hs);
    // The remote call: taken only from the line's killer, its killed or the master.
    void AddNewKillFeed(std::string kl, std::string kd, std::string hw, std::string m_team, int gid, int hs,
                        const net::MessageInfo& info);
    void NewLocalKill(const LocalKillInfo& info);
    void LocalDisplayDone();
    bool isMy(const std::string& name) const;

  private:
    void AddLine(const std::string& kl, const std::string& kd, const std::string& hw, const std::string& team,
                 int gid, int hs);
    void OnPlayerLeft(const net::Player& player);
    gx_UIKillFeed* UI();
};

}  // namespace kora
