#pragma once
// The player cluster on an objective map, with the moves the mode tests make: a player walks to a place,
// holds the action button with a finger, finds an objective of its own client.
#include <string>
#include <vector>

#include "player_cluster.h"
#include "support/touch_driver.h"

namespace kora::test {

class ModeCluster : public PlayerCluster {
  public:
    ModeCluster(std::string mapName, std::vector<int> teams, std::string mode = "TDM")
        : PlayerCluster(teams, mode) {
        map = std::move(mapName);
        teams_ = teams;
        mode_ = mode;
    }

    RoundStyle style = RoundStyle::OneMacht;  // the room's round style, for Play

    // As PlayerCluster::Play, in a room of `style`: clients [0, n) in the room, in their teams, spawned.
    bool Play(int n = -1);
    // Client i, not yet in the room, joins it late and plays for `team`.
    bool JoinLate(int i, int team);

    // Client i's body stands at `at` (the trigger volumes see it in the next physics step).
    void MoveTo(int i, Vector3 at);
    // The position of the scene object at `path` on client i.
    Vector3 PositionOf(int i, const std::string& path);
    // Client i's finger on the action button, down or up.
    void HoldAction(int i, bool down);

    // Client i's component T on the scene object at `path`.
    template <class T>
    T* Find(int i, const std::string& path) {
        return With(i, [&]() -> T* {
            GameObject* go = GameObject::Find(path);
            return go != nullptr ? go->GetComponent<T>() : nullptr;
        });
    }

  private:
    RoomSetup Setup() const;

    std::vector<int> teams_;
    std::string mode_;
};

}  // namespace kora::test
