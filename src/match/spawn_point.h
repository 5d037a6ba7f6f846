#pragma once
// Marker of a spawn location in a map; registers itself with the game manager each time it becomes active.
#include "core/network_helper.h"

namespace kora {

class gx_SpawnPoint : public gx_NetworkHelper {
  public:
    Team m_Team = Team::All;
    float SpawnSpace = 3.0f;  // radius of the random spawn offset

    void OnEnable() override;
    void Start() override;
};

}  // namespace kora
