/*
 * Carries two separate flows. A room line enters through the kill-feed event, goes out from
 * OnKillFeed as a remote call, is checked in AddNewKillFeed and ends in AddLine, which colours,
 * records and displays it. A local kill enters through NewLocalKill, and in Individual mode it
 * waits in a queue that the panel advances by calling LocalDisplayDone. OnEnable and OnDisable
 * must stay paired, because the handlers capture this object.
 */
#include "hud/kill_feed.h"

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/match_types.h"
#include "core/network_callbacks.h"
#include "core/rpc_sender.h"
#include "hud/ui_kill_feed.h"
#include "match/match_instance.h"
#include "match/room_settings.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"

namespace kora {

KORA_COMPONENT(gx_KillFeed) {
    d.Field("m_LocalKillDisplay", &gx_KillFeed::m_LocalKillDisplay);
    d.Field("IndividualShowTime", &gx_KillFeed::IndividualShowTime);
    d.Field("SelfColor", &gx_KillFeed::SelfColor);
}
KORA_RPC(gx_KillFeed, AddNewKillFeed);

namespace {

// The gun id and head-shot code of the join and leave notices.
constexpr int kNoticeGunID = 777;
// Must differ from 1, the one value AddLine reads as a head shot, so that notices show no
// head-shot icon.
constexpr int kNoticeCode = 20;
constexpr size_t kKeptLines = 100;

// "<killer> <how> <killed>", leaving out the empty parts.
std::string Describe(const std::string& kl, const std::string& hw, const std::string& kd) {
    // A space is added only between filled parts: "Ann", "" and "Bob" give "Ann Bob", and an empty
    // killer leaves no leading space.
    std::string line = kl;
    for (const std::string* part : {&hw, &kd})
        if (!part->empty()) line += (line.empty() ? "" : " ") + *part;
    return line;
}

}  // namespace

gx_KillFeed* gx_KillFeed::Instance() {
    return FindMatchInstance<gx_KillFeed>();
}

// Either reference may come back null: AddLine then asks GetGameMode for the mode, and UI()
// repeats the search.
void gx_KillFeed::Awake() {
    setting = GetComponent<gx_RoomSettings>();
    UIReference = gx_UIKillFeed::Instance();
}

void gx_KillFeed::OnEnable() {
    gx_EventHandler::OnKillFeed().Add(
        this, [this](std::string kl, std::string kd, std::string hw, std::string team, int gid, int hs) {
            OnKillFeed(kl, kd, hw, team, gid, hs);
        });
    gx_EventHandler::OnKill().Add(this, [this](LocalKillInfo info) { NewLocalKill(info); });
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](net::Player player) { OnPlayerLeft(player); });
}

void gx_KillFeed::Start() {
    // The others learn that this player came in; the player itself sees no line of its own.
    net::NetView* view = networkView();
    // The local name goes in the killer's place, one of the two names AddNewKillFeed checks the
    // sender against. The empty team leaves the line white.
    if (view != nullptr && net::NetworkClient::Get().InRoom())
        view->RPC("AddNewKillFeed", net::RpcTarget::Others, LocalName(),
                  std::string(gx_GameTexts::JoinedInMatch), std::string(), std::string(), kNoticeGunID,
                  kNoticeCode);
}

void gx_KillFeed::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
    gx_NetworkCallbacks::RemoveOwner(this);
}

void gx_KillFeed::OnKillFeed(const std::string& kl, const std::string& kd, const std::string& hw,
                             const std::string& m_team, int gid, int hs) {
    // Logged where the line starts, so a run's log has each line once however many clients play.
    Debug::Log("Kill feed: " + Describe(kl, hw, kd));
    // The call to All comes back to this client as well, so AddLine is used directly only when
    // there is no view; doing both would show the line twice.
    if (net::NetView* view = networkView())
        view->RPC("AddNewKillFeed", net::RpcTarget::All, kl, kd, hw, m_team, gid, hs);
    else
        AddLine(kl, kd, hw, m_team, gid, hs);
}

void gx_KillFeed::AddNewKillFeed(std::string kl, std::string kd, std::string hw, std::string m_team, int gid,
                                 int hs, const net::MessageInfo& info) {
    // Checked on the receiving client before anything is stored, so a refused line leaves both the
    // record and the screen unchanged.
    if (!RpcSender::SentByMaster(info) && !RpcSender::SentByNamed(info, kl) &&
        !RpcSender::SentByNamed(info, kd)) {
        RpcSender::Refuse(info, "AddNewKillFeed", "neither the line's killer, its killed nor the master");
        return;
    }
    AddLine(kl, kd, hw, m_team, gid, hs);
}

void gx_KillFeed::NewLocalKill(const LocalKillInfo& info) {
    gx_UIKillFeed* ui = UI();
    // Multiple-mode entries go away by themselves and never report back: nothing waits for them.
    if (m_LocalKillDisplay == LocalKillDisplay::Multiple) {
        if (ui != nullptr) ui->SetLocalKillFeed(info, m_LocalKillDisplay);
        return;
    }
    // The front of the queue is the kill on screen. Emptiness has to be tested before the push: a
    // kill that finds others waiting is only stored, and LocalDisplayDone shows it later.
    if (localKillsQueque.empty() && ui != nullptr) ui->SetLocalKillFeed(info, m_LocalKillDisplay);
    localKillsQueque.push_back(info);
}

// Drops the kill just shown, then starts the next: with A, B and C queued and A on screen, A is
// erased and B is shown. A call with nothing queued does nothing.
void gx_KillFeed::LocalDisplayDone() {
    if (!localKillsQueque.empty()) localKillsQueque.erase(localKillsQueque.begin());
    if (localKillsQueque.empty()) return;
    if (gx_UIKillFeed* ui = UI()) ui->SetLocalKillFeed(localKillsQueque.front(), m_LocalKillDisplay);
}

bool gx_KillFeed::isMy(const std::string& name) const {
    return name == net::NetworkClient::Get().NickName();
}

void gx_KillFeed::AddLine(const std::string& kl, const std::string& kd, const std::string& hw,
                          const std::string& team, int gid, int hs) {
    KillFeed line;
    const gx_RoomSettings* room = setting.get();
    const GameMode mode = room != nullptr ? room->m_GameMode : GetGameMode();
    // A free-for-all line keeps the default white for both names, the player's own included.
    if (mode != GameMode::FFA) {
        const gx_GameData* data = gx_GameData::Instance();
        const Color team1 = data != nullptr ? data->Team1Color : Color::white;
        const Color team2 = data != nullptr ? data->Team2Color : Color::white;
        // The team is the killer's, so the killed player gets the opposite colour; the local
        // player's name takes SelfColor on either side. A team string that matches neither, such
        // as the empty one in notices, leaves both names white.
        if (team == NameOf(Team::Delta)) {
            line.KillerColor = isMy(kl) ? SelfColor : team1;
            line.KilledColor = isMy(kd) ? SelfColor : team2;
        } else if (team == NameOf(Team::Recon)) {
            line.KillerColor = isMy(kl) ? SelfColor : team2;
            line.KilledColor = isMy(kd) ? SelfColor : team1;
        }
    }
    line.Killer = kl.empty() ? std::string(gx_GameTexts::ServerMesagge) : kl;
    line.Killed = kd;
    line.HowKill = hw;
    line.GunID = gid;
    line.HeatShot = hs == 1;
    // A record for tests and tools, kept short over a long match.
    if (Lines.size() >= kKeptLines) {
        // Both lists are trimmed and extended together, so one index refers to the same line in
        // each.
        Lines.erase(Lines.begin());
        GunIDs.erase(GunIDs.begin());
    }
    Lines.push_back(Describe(line.Killer, hw, kd));
    GunIDs.push_back(gid);
    if (gx_UIKillFeed* ui = UI()) ui->SetKillFeed(line);
}

// Added locally and not sent: this handler runs from the client's own network callback, and if
// each client sent the notice to all, it would appear once per client.
void gx_KillFeed::OnPlayerLeft(const net::Player& player) {
    AddLine(player.NickName(), "", std::string(gx_GameTexts::LeftOfMatch), "", kNoticeGunID, kNoticeCode);
}

// Searches again while the reference is null, which covers a UI that did not exist during Awake or
// has since been replaced.
gx_UIKillFeed* gx_KillFeed::UI() {
    if (UIReference.get() == nullptr) UIReference = gx_UIKillFeed::Instance();
    return UIReference.get();
}

}  // namespace kora
