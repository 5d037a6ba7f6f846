#pragma once
// Stand-in for the scene's kill feed: takes the feed lines of the local event bus and of direct calls and
// logs them ("Kill feed: <kl> <hw> <kd>"). The HUD issue replaces it with the networked feed.
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace kora {

class gx_KillFeed : public Component {
  public:
    static gx_KillFeed* Instance();

    std::vector<std::string> Lines;  // what this client showed, oldest first
    std::vector<int> GunIDs;         // the weapon (or icon) id of each line

    void OnKillFeed(const std::string& kl, const std::string& kd, const std::string& hw,
                    const std::string& m_team, int gid, int hs);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kora
