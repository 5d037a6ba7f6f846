/*
 * Looks up, places and starts bots for tests on a chosen client of the cluster. Searches and
 * spawns run inside c.With for that client, and since each client holds its own copy of a bot,
 * BotCopy matches copies by view id over the list from Bots.
 */
#include "bots_fixture.h"

#include "platform/engine/engine.h"

namespace kora::test {

std::vector<gx_AIShooterAgent*> Bots(MatchCluster& c, int i, bool includeDead) {
    return c.With(i, [&] {
        std::vector<gx_AIShooterAgent*> out;
        // A bot whose destruction was requested is left out even with includeDead.
        for (gx_AIShooterAgent* a : FindObjectsOfType<gx_AIShooterAgent>(true))
            if (!a->gameObject().destroyRequested() && (includeDead || !a->death())) out.push_back(a);
        return out;
    });
}

gx_AIShooterAgent* BotCopy(MatchCluster& c, int i, int viewId) {
    // Dead bots count here, so a body still waiting for its respawn is found.
    for (gx_AIShooterAgent* a : Bots(c, i, true))
        if (ViewOf(*a) == viewId) return a;
    return nullptr;
}

int ViewOf(const Component& c) {
    const auto* view = c.GetComponent<net::NetView>();
    return view != nullptr ? view->ViewID() : 0;
}

gx_AIMananger& Manager(MatchCluster& c, int i) {
    return *c.Get<gx_AIMananger>(i);
}

gx_AIShooterAgent* PlaceBot(MatchCluster& c, int i, Team team, Vector3 position, const std::string& name) {
    return c.With(i, [&]() -> gx_AIShooterAgent* {
        // Any team but Recon gets the BotDelta object, while AITeam below takes the team as
        // passed.
        GameObject* go = c.client(i).InstantiateRoomObject(team == Team::Recon ? "BotRecon" : "BotDelta",
                                                           position, Quaternion::identity);
        // A client that is not the master gets null here.
        if (go == nullptr) return nullptr;
        auto* agent = go->GetComponent<gx_AIShooterAgent>();
        agent->SetAIName(name);
        agent->AITeam = team;
        return agent;
    });
}

Transform* PlaceMarker(MatchCluster& c, int i, Vector3 position, const std::string& name) {
    return c.With(i, [&] {
        GameObject* go = c.runtime(i).CreateGameObject(name);
        go->transform().SetPosition(position);
        return &go->transform();
    });
}

bool StartWithBots(MatchCluster& c, const std::string& mode, int maxPlayers, int players, int maxKills) {
    RoomSetup setup;
    setup.mode = mode;
    setup.withBots = true;
    setup.maxPlayers = maxPlayers;
    setup.maxKills = maxKills;
    return c.StartAll(setup, players);
}

}  // namespace kora::test
