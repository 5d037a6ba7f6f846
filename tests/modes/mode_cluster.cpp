/*
 * Brings a cluster of test clients into a match on a chosen map and then acts for their players.
 * Play and JoinLate enter the same room setup, pick teams and step the cluster until the bodies
 * exist, which the later moves rely on. Scene lookups run inside With, so that they search the
 * scene of the client meant.
 */
#include "mode_cluster.h"

#include "platform/engine/engine.h"

namespace kora::test {

RoomSetup ModeCluster::Setup() const {
    RoomSetup setup;
    setup.mode = mode_;
    setup.map = map;
    setup.style = style;
    return setup;
}

bool ModeCluster::Play(int n) {
    if (n < 0) n = size();
    if (!StartAll(Setup(), n)) return false;
    for (int i = 0; i < n; ++i)
        JoinTeam(i, teams_[static_cast<size_t>(i)]);
    if (!StepUntil(
            [&] {
                for (int i = 0; i < n; ++i)
                    if (gm(i).GameMatchState != MatchState::Playing || !HasPlayer(i)) return false;
                return true;
            },
            1000))
        return false;
    StepSeconds(4.5f);
    return true;
}

bool ModeCluster::JoinLate(int i, int team) {
    if (!Enter(i, Setup())) return false;
    LoadMap(i, map);
    Step(20);
    JoinTeam(i, team);
    return StepUntil([&] { return HasPlayer(i); }, 500);
}

void ModeCluster::MoveTo(int i, Vector3 at) {
    With(i, [&] {
        // Without a body this does nothing and reports nothing.
        if (GameObject* me = gm(i).OurPlayer.get()) me->transform().SetPosition(at);
    });
}

Vector3 ModeCluster::PositionOf(int i, const std::string& path) {
    return With(i, [&] {
        GameObject* go = GameObject::Find(path);
        return go != nullptr ? go->transform().position() : Vector3();
    });
}

void ModeCluster::HoldAction(int i, bool down) {
    With(i, [&] {
        TouchDriver touch(runtime(i));
        if (!down) {
            // The same touch number as the press below, so the release matches a hold begun by an
            // earlier call.
            touch.Up(4);
            return;
        }
        GameObject* button = GameObject::Find("ActionControls/Action");
        ASSERT_NE(button, nullptr) << "no action button on client " << i;
        touch.Press(4, *button->GetComponent<RectTransform>());
    });
}

}  // namespace kora::test
