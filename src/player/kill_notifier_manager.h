#pragma once
// Stand-in for the kill-streak notifier: counts the local player's kills and head shots.
#include "platform/engine/component.h"

namespace kora {

class gx_KillNotifierManager : public Component {
  public:
    static gx_KillNotifierManager* Instance();

    int Kills = 0;
    int HeadShots = 0;

    void NewKill(bool heatshot);
};

}  // namespace kora
