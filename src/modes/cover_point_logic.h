#pragma once
// One capture base of the cover point mode. A player standing in a base that his team does not hold, with
// nobody else inside, captures it after `TimeToCoverPoint` seconds: his team scores a point and the base
// takes its colour on every client. "SyncBusy" and "RpcCountDown" tell who is inside and who captures;
// the capture ("SyncDomine") is buffered, so a joiner sees every base in its holder's colour.
#include <string>
#include <vector>

#include "core/network_helper.h"
#include "modes/cp_base.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/net/message_info.h"
#include "platform/net/player.h"
#include "platform/ui/image.h"

namespace kora {

class Collider;
class Renderer;
class gx_CoverPointRoom;
class gx_DecalIcon;

class gx_CoverPointLogic : public gx_NetworkHelper {
  public:
    Ref<Renderer> BaseRenderer;
    Team TeamDomine = Team::None;
    int TimeToCoverPoint = 7;
    CPBase m_BaseID = CPBase::Base1;
    Ref<gx_DecalIcon> m_Icon;
    Ref<Image> BaseIcon;
    bool countstarted = false;
    int domineProgress = 1;
    int cacheDomineIn = 7;
    Ref<gx_CoverPointRoom> CPRoom;
    // Actor numbers of the players reported inside, each once.
    std::vector<int> PlayersInBase;
    bool isLocalCovering = false;
    bool isLocalIn = false;

    bool BaseBusy() const { return !PlayersInBase.empty(); }

    // Remote calls.
    void SyncBusy(bool inside, const net::MessageInfo& info);
    void RpcCountDown(bool started, const net::MessageInfo& info);
    void SyncDomine(const net::MessageInfo& info);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    void CountDown();
    void TakePoint();
    void LocalLeave();
    void OnLocalDeath();
    void Forget(int actor);
    void CheckInside();
    // Beyond the base's volume (any turn of its box) by more than kAwaySlack, on the ground plane.
    bool FarFromBase(Vector3 at) const;
    void ResetForRound();
    void CancelCover();
    void Paint(Team team);
    void StopFill();
    Sequence Fill(net::Player player);
    void SendAll(const char* method, bool value);

    static constexpr float kAwaySlack = 3;

    bool active_ = false;
    bool wasFinished_ = false;  // the round timer's finish flag at the last check
    SequenceHandle fill_;
    std::vector<int> awayOnce_;  // counted inside, but their copy stood away at the last check
    Ref<GameObject> localBody_;
};

}  // namespace kora
