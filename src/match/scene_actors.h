#pragma once
// One actor of the game manager's registry: a remote player or a bot, identified by its object's name
// (the owner's nickname, or the bot's name) across respawns.
#include <string>

#include "platform/engine/engine.h"
#include "platform/net/net_view.h"

namespace kora {

struct SceneActors {
    std::string Name;
    Ref<Transform> Actor;
    Ref<net::NetView> ActorView;
    bool isRealPlayer = true;
    bool isAlive = true;
};

}  // namespace kora
