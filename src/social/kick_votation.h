#pragma once
// A room vote on kicking a player: anyone asks, every other player votes once with F1 (yes) or F2 (no), and
// the master kicks the player once more than half of the voters counted when the vote opened agree. The
// master closes a vote with no majority as not kicked after 30 s.
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"
#include "platform/media/key_code.h"
#include "platform/net/player.h"

namespace kora {

namespace net {
struct MessageInfo;
}
class gx_KickVotationUI;

class gx_KickVotation : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_KickVotation)
    static constexpr float kNoMajorityTimeout = 30;

    KeyCode YesKey = KeyCode::F1;
    KeyCode NoKey = KeyCode::F2;
    bool IsOpen = false;
    int YesCount = 0, NoCount = 0;
    Ref<gx_KickVotationUI> UI;
    net::Player TargetPlayer;
    bool isAgainMy = false;
    bool Voted = false;
    int AllVoters = 0;

    static gx_KickVotation* Instance();

    void RequestKick(net::Player player);
    void SendVote(bool yes);
    void ResetVotation();
    void CountVotes();

    void RpcRequestKick(net::Player player, const net::MessageInfo& info);
    void RPCReceiveVote(bool yes, const net::MessageInfo& info);
    void EndVotation(bool finaledKicked, const net::MessageInfo& info);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void Close(bool kicked);
    std::vector<int> voters_;  // actors who may vote in the running vote; each counts once
    float openedAt_ = 0;
    bool ended_ = false;  // the master sent its decision
};

}  // namespace kora
