/*
 * Runs a kick vote over three RPCs: one opens it, one carries each vote and one ends it. Clients
 * keep their own voter list and counts, but only the master goes on to decide and announce the
 * result. IsOpen guards the steps of a running vote, while ended_ stops the master from deciding
 * twice before its own EndVotation closes the vote. The window is told of the opening, the votes
 * and the end.
 */
#include "social/kick_votation.h"

#include <algorithm>

#include "core/network_callbacks.h"
#include "core/network_game.h"
#include "core/rpc_sender.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/find.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "social/kick_votation_ui.h"

namespace kora {

KORA_COMPONENT(gx_KickVotation) {
    d.Field("YesKey", &gx_KickVotation::YesKey);
    d.Field("NoKey", &gx_KickVotation::NoKey);
}
// These three are called by name as strings in view->RPC, so names and parameter lists must stay
// in step with those calls.
KORA_RPC(gx_KickVotation, RpcRequestKick);
KORA_RPC(gx_KickVotation, RPCReceiveVote);
KORA_RPC(gx_KickVotation, EndVotation);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

}  // namespace

gx_KickVotation* gx_KickVotation::Instance() {
    return FindMatchInstance<gx_KickVotation>();
}

void gx_KickVotation::Awake() {
    gx_ManagedBehaviour::Awake();
    if (UI.get() == nullptr) UI = Ref<gx_KickVotationUI>(FindObjectOfType<gx_KickVotationUI>(true));
}

void gx_KickVotation::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // When the target leaves, the vote closes here without an RPC and is shown as kicked, since
    // the player is gone either way.
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](const net::Player& p) {
        if (IsOpen && p.ActorNumber() == TargetPlayer.ActorNumber()) Close(true);
    });
}

void gx_KickVotation::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_NetworkCallbacks::RemoveOwner(this);
}

// Checks on the asking client before anything is sent. Three players is the least allowed: that
// leaves two voters, and both must agree, as 2 / 2 = 1 has to be exceeded.
void gx_KickVotation::RequestKick(net::Player player) {
    if (!player.IsValid() || IsOpen) return;
    if (Client().PlayerCount() < 3) {
        Debug::Log("there are not enough players.");
        return;
    }
    if (player.ActorNumber() == Client().LocalPlayer().ActorNumber()) {
        Debug::Log("You can not send a vote for yourself.");
        return;
    }
    if (net::NetView* view = networkView()) view->RPC("RpcRequestKick", net::RpcTarget::All, player);
}

void gx_KickVotation::RpcRequestKick(net::Player player, const net::MessageInfo& info) {
    if (IsOpen || !player.IsValid()) return;
    // Has to come before isAgainMy is set below, because the reset clears it. A request that
    // arrives during a running vote never gets this far.
    ResetVotation();
    TargetPlayer = player;
    // The voters are the others as this client sees them now; joiners and leavers do not move the majority.
    voters_.clear();
    for (const net::Player& p : Client().PlayerList())
        if (p.ActorNumber() != player.ActorNumber()) voters_.push_back(p.ActorNumber());
    // Kept apart from the list because voters_ shrinks with each vote, while the majority is
    // measured against the number at the opening.
    AllVoters = static_cast<int>(voters_.size());
    isAgainMy = player.ActorNumber() == Client().LocalPlayer().ActorNumber();
    IsOpen = true;
    ended_ = false;
    openedAt_ = Time::time();
    if (gx_KickVotationUI* ui = UI.get()) ui->OpenVotatation(player, info.Sender);
}

void gx_KickVotation::ResetVotation() {
    YesCount = NoCount = 0;
    isAgainMy = false;
    Voted = false;
}

void gx_KickVotation::SendVote(bool yes) {
    if (!IsOpen || isAgainMy || Voted) return;
    // Set before sending, so a further key press sends nothing even though the vote's RPC may not
    // have come back yet.
    Voted = true;
    if (net::NetView* view = networkView()) view->RPC("RPCReceiveVote", net::RpcTarget::All, yes);
    if (gx_KickVotationUI* ui = UI.get()) ui->OnSendLocalVote(yes);
}

void gx_KickVotation::RPCReceiveVote(bool yes, const net::MessageInfo& info) {
    if (!IsOpen) return;
    // One vote per player who was a voter when the vote opened; the target never votes.
    auto it = std::find(voters_.begin(), voters_.end(), info.Sender.ActorNumber());
    if (it == voters_.end()) {
        RpcSender::Refuse(info, "RPCReceiveVote", "not a voter of this vote, or voted already");
        return;
    }
    // Removing the voter is what makes a second vote from the same actor fail the lookup above.
    voters_.erase(it);
    (yes ? YesCount : NoCount) += 1;
    if (gx_KickVotationUI* ui = UI.get()) ui->OnReceiveVote(YesCount, NoCount);
    // The counts are kept on other clients too, so one that becomes master during the vote can
    // carry on from them.
    if (Client().IsMasterClient()) CountVotes();
}

void gx_KickVotation::CountVotes() {
    if (ended_) return;
    // Needs strictly more than half. With 5 voters half is 2 and 3 votes decide; with 4 voters it
    // is also 2, so a 2 to 2 split decides nothing and is left to the timeout.
    const int half = AllVoters / 2;
    net::NetView* view = networkView();
    if (view == nullptr) return;
    if (YesCount > half) {
        ended_ = true;
        if (gx_NetworkGame* game = gx_NetworkGame::Instance())
            game->KickPlayer(TargetPlayer);
        else
            Debug::LogWarning("Kick vote passed, but there is no network helper to raise the kick");
        view->RPC("EndVotation", net::RpcTarget::All, true);
    } else if (NoCount > half) {
        ended_ = true;
        view->RPC("EndVotation", net::RpcTarget::All, false);
    }
}

void gx_KickVotation::EndVotation(bool finaledKicked, const net::MessageInfo& info) {
    if (!RpcSender::IsMaster(info, "EndVotation")) return;
    // The vote may already be closed here because the target left; a late result then changes
    // nothing.
    if (IsOpen) Close(finaledKicked);
}

// Clears the target and the voters, but the counts stay until the next request resets them.
void gx_KickVotation::Close(bool kicked) {
    Voted = true;
    IsOpen = false;
    TargetPlayer = net::Player();
    voters_.clear();
    if (gx_KickVotationUI* ui = UI.get()) ui->OnFinish(kicked);
}

void gx_KickVotation::OnUpdate() {
    if (!IsOpen) return;
    // Without a majority the master ends the vote as not kicked.
    if (Client().IsMasterClient() && !ended_ && Time::time() - openedAt_ >= kNoMajorityTimeout) {
        ended_ = true;
        if (net::NetView* view = networkView()) view->RPC("EndVotation", net::RpcTarget::All, false);
        return;
    }
    // The target and those who have voted get no key handling, matching the checks in SendVote.
    if (isAgainMy || Voted || !TargetPlayer.IsValid()) return;
    if (Input::GetKeyDown(YesKey))
        SendVote(true);
    else if (Input::GetKeyDown(NoKey))
        SendVote(false);
}

}  // namespace kora
