#pragma once
// Tells auto-fire which team a body belongs to: the player settings of a player object and the agent of a
// bot implement it on their root object, so team-mates are never locked onto, bots included.
#include <optional>

#include "core/match_types.h"

namespace kora {

class AimTeam {
  public:
    virtual ~AimTeam() = default;
    // The body's team; none when it has no team yet.
    virtual std::optional<Team> TeamOfBody() const = 0;
};

}  // namespace kora
