#pragma once
// The kick vote's window: who asks, about whom, the running counts, the local vote and the result.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/net/player.h"
#include "platform/ui/text.h"

namespace kora {

class gx_KickVotation;

class gx_KickVotationUI : public Component {
  public:
    Ref<GameObject> Window;
    Ref<Text> TitleText, VotingText, YesText, NoText, VoteConfirmation;
    Ref<GameObject> KeyInfoUI;
    std::string CacheTargetName;
    Ref<gx_KickVotation> KickManager;

    void OpenVotatation(net::Player again, net::Player By);
    void OnSendLocalVote(bool yes);
    void OnReceiveVote(int yes, int no);
    void OnFinish(bool yes);
    // Bound to the kick button of the scoreboard row's pop-up.
    void RequestVotation();
    void Hide();

    void Awake() override;
};

}  // namespace kora
