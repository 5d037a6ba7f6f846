/*
 * Runs one capture base. The client whose player enters the trigger counts down locally and tells
 * the others, who play the same fill. When the count ends with no player of another team listed
 * inside, that client sends a buffered SyncDomine, and each receiver checks the call before it
 * changes the holder. PlayersInBase, fed by SyncBusy and pruned twice a second by CheckInside,
 * decides both whether a capture is contested and whether its sender is accepted. Awake must run
 * before OnEnable, since it sets the flag that lets the handlers register.
 */
#include "modes/cover_point_logic.h"

#include <algorithm>
#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "match/game_manager.h"
#include "match/round_time.h"
#include "modes/cover_point_room.h"
#include "modes/mode_calls.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/string_format.h"
#include "platform/media/renderer.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "player/decal_icon.h"

namespace kora {

KORA_COMPONENT(gx_CoverPointLogic) {
    d.Field("BaseRenderer", &gx_CoverPointLogic::BaseRenderer);
    d.Field("TimeToCoverPoint", &gx_CoverPointLogic::TimeToCoverPoint);
    d.Field("m_BaseID", &gx_CoverPointLogic::m_BaseID);
    d.Field("m_Icon", &gx_CoverPointLogic::m_Icon);
    d.Field("BaseIcon", &gx_CoverPointLogic::BaseIcon);
}
// These names must match the strings given to SendAll and RPC below, because calls are made by
// name and the compiler checks none of them.
KORA_RPC(gx_CoverPointLogic, SyncBusy);
KORA_RPC(gx_CoverPointLogic, RpcCountDown);
KORA_RPC(gx_CoverPointLogic, SyncDomine);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Falls back to white for a neutral base or when the game data is not loaded, so callers can blend
// from the result without a test of their own.
Color TeamColor(Team team) {
    const gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return Color(1, 1, 1, 1);
    if (team == Team::Delta) return data->Team1Color;
    if (team == Team::Recon) return data->Team2Color;
    return Color(1, 1, 1, 1);
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

}  // namespace

void gx_CoverPointLogic::Awake() {
    active_ = isConnected() && Client().InRoom();
    // The inspector value is kept here because CountDown uses up TimeToCoverPoint itself. The
    // floor of 1 also keeps the division in Fill away from zero.
    cacheDomineIn = std::max(1, TimeToCoverPoint);
    CPRoom = gx_CoverPointRoom::Instance();
    Paint(Team::None);
}

// Handlers are registered with this object as owner, so OnDisable can drop them in one call and no
// callback outlives the component.
void gx_CoverPointLogic::OnEnable() {
    if (!active_) return;
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] { OnLocalDeath(); });
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](net::Player p) { Forget(p.ActorNumber()); });
    InvokeRepeating("CheckInside", 0.5f, 0.5f, [this] { CheckInside(); });
}

void gx_CoverPointLogic::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
    gx_NetworkCallbacks::RemoveOwner(this);
    CancelInvoke();
}

void gx_CoverPointLogic::OnTriggerEnter(Collider& other) {
    if (!active_ || !other.CompareTag("Player")) return;
    auto* view = other.GetComponent<net::NetView>();
    // Only the owner's client reports its player, and isLocalIn ignores a second collider of the
    // same body, so one entry sends one SyncBusy.
    if (view == nullptr || !view->IsMine() || isLocalIn) return;
    isLocalIn = true;
    localBody_ = &other.gameObject();
    const Team mine = PlayerProperties::GetPlayerTeam(Client().LocalPlayer());
    // A count starts only on a base the player's team does not hold, during a running match. Entry
    // is still reported when no count starts, since a defender inside must be able to contest a
    // capture.
    if (!countstarted && TeamDomine != mine && !BaseBusy() && ModeCalls::MatchOn()) {
        InvokeRepeating("CountDown", 1, 1, [this] { CountDown(); });
        StopFill();
        fill_ = StartSequence(Fill(Client().LocalPlayer()));
        countstarted = isLocalCovering = true;
        SendAll("RpcCountDown", true);
    }
    SendAll("SyncBusy", true);
}

void gx_CoverPointLogic::OnTriggerExit(Collider& other) {
    if (!active_ || !isLocalIn || !other.CompareTag("Player")) return;
    auto* view = other.GetComponent<net::NetView>();
    if (view == nullptr || !view->IsMine()) return;
    LocalLeave();
}

// The count is withdrawn only if this client was the one covering; otherwise another player's
// running count would be cancelled on every client.
void gx_CoverPointLogic::LocalLeave() {
    isLocalIn = false;
    localBody_ = nullptr;
    if (isLocalCovering) {
        CancelInvoke("CountDown");
        SendAll("RpcCountDown", false);
        isLocalCovering = countstarted = false;
        domineProgress = 1;
        TimeToCoverPoint = cacheDomineIn;
    }
    SendAll("SyncBusy", false);
    CancelCover();
}

// Also serves a body that vanished, through CheckInside. Clearing isLocalIn makes a later trigger
// exit or check do nothing, so the leave is not sent twice.
void gx_CoverPointLogic::OnLocalDeath() {
    if (isLocalCovering) {
        CancelInvoke("CountDown");
        isLocalCovering = countstarted = false;
        StopFill();
        if (Image* icon = BaseIcon.get()) icon->SetFillAmount(1);
        domineProgress = 1;
        TimeToCoverPoint = cacheDomineIn;
        SendAll("RpcCountDown", false);
    }
    if (isLocalIn) {
        isLocalIn = false;
        localBody_ = nullptr;
        CancelCover();
        SendAll("SyncBusy", false);
    }
}

// Runs once a second on the covering client. With TimeToCoverPoint at 7, the ticks leave 6, 5, 4,
// 3, 2, 1 and 0, and the seventh takes the point.
void gx_CoverPointLogic::CountDown() {
    --TimeToCoverPoint;
    ++domineProgress;
    if (TimeToCoverPoint > 0) return;
    TakePoint();
    countstarted = false;
}

// The counters are reset before the tests below, so a contested or needless capture also leaves
// the site ready for a new count.
void gx_CoverPointLogic::TakePoint() {
    CancelInvoke("CountDown");
    isLocalCovering = false;
    domineProgress = 1;
    TimeToCoverPoint = cacheDomineIn;
    const Team mine = PlayerProperties::GetPlayerTeam(Client().LocalPlayer());
    if (Image* icon = BaseIcon.get()) {
        icon->color = TeamColor(mine);
        icon->SetFillAmount(1);
    }
    for (int actor : PlayersInBase) {
        const net::Player p = Client().FindPlayer(actor);
        if (p.IsValid() && PlayerProperties::GetPlayerTeam(p) != mine) return;  // contested: no capture
    }
    if (TeamDomine == mine) {
        Debug::Log("This Base is your");
        return;
    }
    // Buffered, so that a later joiner learns the holder; SyncBusy and RpcCountDown are sent
    // without buffering.
    if (net::NetView* view = networkView()) view->RPC("SyncDomine", net::RpcTarget::AllBuffered);
}

void gx_CoverPointLogic::SyncBusy(bool inside, const net::MessageInfo& info) {
    const int actor = info.Sender.ActorNumber();
    if (inside) {
        // Each actor is listed once, even if its entry is reported again, so a single leave is
        // enough to remove it.
        if (std::find(PlayersInBase.begin(), PlayersInBase.end(), actor) == PlayersInBase.end())
            PlayersInBase.push_back(actor);
        return;
    }
    Forget(actor);
}

// Drops the away mark too, so a player who comes back starts with no strike against them.
void gx_CoverPointLogic::Forget(int actor) {
    PlayersInBase.erase(std::remove(PlayersInBase.begin(), PlayersInBase.end(), actor), PlayersInBase.end());
    awayOnce_.erase(std::remove(awayOnce_.begin(), awayOnce_.end(), actor), awayOnce_.end());
}

// Measures on the ground plane against the circle through the box's corners, which holds whatever
// way the box is turned about the vertical. A 6 by 8 box has halves 3 and 4, so the limit is 5
// plus kAwaySlack. Without a box nobody counts as far.
bool gx_CoverPointLogic::FarFromBase(Vector3 at) const {
    const auto* box = GetComponent<BoxCollider>();
    if (box == nullptr) return false;
    const Vector3 scale = transform().lossyScale();
    const float halfX = 0.5f * std::abs(box->size.x * scale.x),
                halfZ = 0.5f * std::abs(box->size.z * scale.z);
    const Vector3 centre = box->worldCenter();
    const float dx = at.x - centre.x, dz = at.z - centre.z;
    return std::sqrt(dx * dx + dz * dz) > std::sqrt(halfX * halfX + halfZ * halfZ) + kAwaySlack;
}

void gx_CoverPointLogic::CheckInside() {
    if (const gx_RoundTime* clock = gx_RoundTime::Instance()) {
        // A `Rounds` match starts its next round in this scene: every base is neutral again, as a joiner of
        // this round (who skips the earlier rounds' captures) sees it.
        if (wasFinished_ && !clock->isFinish) ResetForRound();
        wasFinished_ = clock->isFinish;
    }
    // A body destroyed without the trigger's exit (a lost client, a removed object) leaves the base.
    gx_GameManager* manager = gx_GameManager::Instance();
    if (manager == nullptr) return;
    const net::Player me = Client().LocalPlayer();
    // Walks backwards because Forget erases from the list during the loop; the entries still to be
    // visited keep their indices.
    for (size_t i = PlayersInBase.size(); i-- > 0;) {
        const int actor = PlayersInBase[i];
        const net::Player p = Client().FindPlayer(actor);
        // The local player is judged by localBody_ at the end instead of by position.
        if (p == me) continue;
        const Transform* body = p.IsValid() && p.Exists() ? manager->FindActor(p) : nullptr;
        if (body == nullptr) {
            Forget(actor);
            continue;
        }
        // The copy follows its owner's stream, so one reported inside whose copy stands well away at two
        // checks in a row (a lost leave, a false report) blocks the base no longer. Two checks and the
        // slack leave room for a copy that trails its owner by a stream tick or two.
        const bool away = FarFromBase(body->position());
        const auto seen = std::find(awayOnce_.begin(), awayOnce_.end(), actor);
        if (!away) {
            if (seen != awayOnce_.end()) awayOnce_.erase(seen);
        } else if (seen == awayOnce_.end()) {
            awayOnce_.push_back(actor);
        } else {
            Debug::LogWarning(
                Format("{0} is away from {1}: no longer counted inside", p.NickName(), CPBaseName(m_BaseID)));
            Forget(actor);
        }
    }
    if (isLocalIn && localBody_.get() == nullptr) OnLocalDeath();
}

// Sends nothing: each client resets when its own round clock leaves the finished state. TeamDomine
// is cleared before CancelCover, which tints by it, and Paint comes last to give the decal its
// neutral grey.
void gx_CoverPointLogic::ResetForRound() {
    CancelInvoke("CountDown");
    countstarted = isLocalCovering = isLocalIn = false;
    domineProgress = 1;
    TimeToCoverPoint = cacheDomineIn;
    PlayersInBase.clear();
    awayOnce_.clear();
    localBody_ = nullptr;
    TeamDomine = Team::None;
    // m_BaseID indexes Bases unchecked, so it must be a valid slot. An empty name marks a base
    // without a holder.
    if (gx_CoverPointRoom* room = CPRoom.get()) room->Bases[static_cast<size_t>(m_BaseID)].clear();
    if (Image* icon = BaseIcon.get()) icon->color = Color::white;
    CancelCover();
    Paint(Team::None);
}

void gx_CoverPointLogic::RpcCountDown(bool started, const net::MessageInfo& info) {
    StopFill();
    if (started) {
        fill_ = StartSequence(Fill(info.Sender));
    } else {
        CancelCover();
    }
}

// The team comes from the sender's properties, not from the call. All refusals come before the
// first change, so a refused call leaves the base as it was.
void gx_CoverPointLogic::SyncDomine(const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    const int actor = info.Sender.ActorNumber();
    const bool inside = std::find(PlayersInBase.begin(), PlayersInBase.end(), actor) != PlayersInBase.end();
    // A joiner has not seen who stood inside; it takes the buffered captures as they come.
    if (!inside && !info.replayed) {
        RpcSender::Refuse(info, "SyncDomine", "the sender is not inside this base");
        return;
    }
    const Team team = PlayerProperties::GetPlayerTeam(info.Sender);
    if (team != Team::Delta && team != Team::Recon) {
        RpcSender::Refuse(info, "SyncDomine", "the sender has no team");
        return;
    }
    TeamDomine = team;
    const std::string name = PlayerProperties::GetTeamName(team);
    if (gx_CoverPointRoom* room = CPRoom.get()) room->Bases[static_cast<size_t>(m_BaseID)] = name;
    StopFill();
    Paint(team);
    if (Image* icon = BaseIcon.get()) {
        icon->color = TeamColor(team);
        icon->SetFillAmount(1);
    }
    // Only the capturing client posts the score and the kill feed line, so a capture counts once
    // however many clients receive it, and a replay adds nothing.
    if (info.Sender == Client().LocalPlayer() && !info.replayed) {
        PlayerProperties::SetTeamScore(team);
        PlayerProperties::PostScore(info.Sender, Random::Range(150, 200));
        gx_EventHandler::KillEvent(LocalName(), "", "has Domine the " + CPBaseName(m_BaseID), name, 777, 15);
    }
    if (gx_CoverPointRoom* room = CPRoom.get(); room != nullptr && !info.replayed) room->OnCoverPoint();
}

// Moves d from 0 to 1 over cacheDomineIn seconds, draining the icon while the tint blends from the
// holder's colour to the coverer's. With 7 seconds and d at 0.5, the icon is half full and the bar
// shows 3, the floor of 3.5. The bar appears only for a local player inside.
Sequence gx_CoverPointLogic::Fill(net::Player player) {
    const Color from = TeamColor(TeamDomine);
    const Color to = TeamColor(PlayerProperties::GetPlayerTeam(player));
    for (float d = 0; d < 1; d += Time::deltaTime() / static_cast<float>(cacheDomineIn)) {
        if (Image* icon = BaseIcon.get()) icon->SetFillAmount(1 - d);
        const Color tint = WithAlpha(Color::Lerp(from, to, d), 0.2f);
        if (Renderer* render = BaseRenderer.get()) render->material().SetColor("_TintColor", tint);
        if (gx_DecalIcon* icon = m_Icon.get()) icon->m_Color = tint;
        if (isLocalIn)
            if (gx_CoverPointRoom* room = CPRoom.get())
                room->ShowBar(true, d, static_cast<int>(std::floor(cacheDomineIn - d * cacheDomineIn)));
        co_await NextFrame{};
    }
    if (Image* icon = BaseIcon.get()) icon->SetFillAmount(1);
    if (gx_CoverPointRoom* room = CPRoom.get()) room->ShowBar(false, 0, 7);
    // Clears the handle as the sequence ends, so StopFill does not try to stop one that has
    // already finished.
    fill_ = {};
}

void gx_CoverPointLogic::StopFill() {
    if (fill_) StopSequence(fill_);
    fill_ = {};
}

// Puts the look back to the current holder's without touching TeamDomine, so it fits both an
// abandoned count and a reset.
void gx_CoverPointLogic::CancelCover() {
    StopFill();
    if (Image* icon = BaseIcon.get()) icon->SetFillAmount(1);
    const Color held = WithAlpha(TeamColor(TeamDomine), 0.2f);
    if (Renderer* render = BaseRenderer.get()) render->material().SetColor("_TintColor", held);
    if (gx_DecalIcon* icon = m_Icon.get()) icon->m_Color = held;
    if (gx_CoverPointRoom* room = CPRoom.get()) room->ShowBar(false, 0, 7);
}

// Changes only the look; callers set TeamDomine themselves. The ground tint stays at 0.2 alpha,
// while a held base's decal takes the full team colour.
void gx_CoverPointLogic::Paint(Team team) {
    const bool held = team == Team::Delta || team == Team::Recon;
    const Color tint = held ? WithAlpha(TeamColor(team), 0.2f) : Color(1, 1, 1, 0.2f);
    if (Renderer* render = BaseRenderer.get()) render->material().SetColor("_TintColor", tint);
    if (gx_DecalIcon* icon = m_Icon.get())
        icon->m_Color = held ? TeamColor(team) : Color(0.9f, 0.9f, 0.9f, 0.9f);
}

void gx_CoverPointLogic::SendAll(const char* method, bool value) {
    if (net::NetView* view = networkView()) view->RPC(method, net::RpcTarget::All, value);
}

}  // namespace kora
