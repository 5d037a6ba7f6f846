/*
 * Runs a bomb site: a player from outside the site's own team holds the action key in its trigger
 * to plant, the bomb counts down, and the site's team can defuse it the same way. Key presses
 * become buffered messages through the server, so all clients settle who holds the site in one
 * order. The holder's client counts the seconds and sends the finishing message. Arming a site
 * closes the others. An explosion or a defuse goes through RoundWinner and EndRound, and
 * ResetForRound makes the site ready when the next round begins.
 */
#include "modes/bomb_defuse.h"

#include <cmath>
#include <cstdio>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "match/round_time.h"
#include "match/ui_references.h"
#include "modes/action_button.h"
#include "modes/mode_calls.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/audio_source.h"
#include "platform/media/light.h"
#include "platform/media/renderer.h"
#include "platform/media/screen.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/collider.h"
#include "platform/ui/gui.h"

namespace kora {

KORA_COMPONENT(gx_BombDefuse) {
    d.Field("ID", &gx_BombDefuse::ID);
    d.Field("BombTeam", &gx_BombDefuse::BombTeam);
    d.Field("TimeToExplote", &gx_BombDefuse::TimeToExplote);
    d.Field("TimeToActive", &gx_BombDefuse::TimeToActive);
    d.Field("TimeForNextRound", &gx_BombDefuse::TimeForNextRound);
    d.Field("XPForExplote", &gx_BombDefuse::XPForExplote);
    d.Field("BombObject", &gx_BombDefuse::BombObject);
    d.Field("ExplosionEffect", &gx_BombDefuse::ExplosionEffect);
    d.Field("BipSound", &gx_BombDefuse::BipSound);
    d.Field("ExplosionSound", &gx_BombDefuse::ExplosionSound);
    d.Field("Source", &gx_BombDefuse::Source);
    d.Field("RedLight", &gx_BombDefuse::RedLight);
    d.Field("LightCurve", &gx_BombDefuse::LightCurve);
    d.Field("ColorRender", &gx_BombDefuse::ColorRender);
}
// These methods are called over the network by name, so a renamed one must also change in the
// strings given to Send and RPC.
KORA_RPC(gx_BombDefuse, StartPlantBomb);
KORA_RPC(gx_BombDefuse, StartDesactiveBomb);
KORA_RPC(gx_BombDefuse, BombActive);
KORA_RPC(gx_BombDefuse, DesactiveBomb);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Raises only the letters a to z; other bytes, such as those of accented letters in UTF-8, stay as
// they are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void gx_BombDefuse::Awake() {
    // Decided once, here. Outside a room the site stays idle: the trigger, update and drawing
    // methods all return early on this flag.
    active_ = isConnected() && Client().InRoom();
    if (!active_) return;
    gx_ManagedBehaviour::Awake();
    AllBombs.clear();
    int index = 0;
    // Sites are numbered from 0 in the order found, inactive ones included, so an ID is also an
    // index into AllBombs. The ID travels in BombActive, which means all clients must arrive at
    // the same numbering.
    for (gx_BombDefuse* site : FindObjectsOfType<gx_BombDefuse>(true)) {
        site->ID = index++;
        AllBombs.emplace_back(site);
    }
    TimeRemaing = BarProgress = BarProgressDesactive = TimeRemaingDesactive = TimeToActive;
    countdown = TimeToExplote;
    teamName_ = PlayerProperties::GetTeamName(BombTeam);
    if (AudioSource* source = Source.get()) source->clip = BipSound;
    if (Renderer* render = ColorRender.get())
        if (const gx_GameData* data = gx_GameData::Instance())
            render->material().SetColor("_Color",
                                        BombTeam == Team::Delta ? data->Team1Color : data->Team2Color);
}

void gx_BombDefuse::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    if (!active_) return;
    // Both subscriptions are filed under this site, and OnDisable removes them by that owner, so
    // no event calls into a disabled site.
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] { OnLocalDeath(); });
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](net::Player p) { OnPlayerLeft(p); });
}

void gx_BombDefuse::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
    gx_NetworkCallbacks::RemoveOwner(this);
    gx_ManagedBehaviour::OnDisable();
}

void gx_BombDefuse::OnTriggerEnter(Collider& other) {
    if (!active_ || !other.CompareTag("Player")) return;
    auto* view = other.GetComponent<net::NetView>();
    if (view == nullptr) {
        Debug::LogWarning("This object doesn't have a vantorview");
        return;
    }
    // Each client handles only its own player's body; the others are heard of through messages.
    if (!view->IsMine()) return;
    // Remembered before the checks below, so the body is known even when the site is busy or
    // closed.
    localBody_ = &other.gameObject();
    if (isBussy || !CanUseThis || RoundFinish) return;
    const Team team = PlayerProperties::GetPlayerTeam(view->Owner());
    // BombTeam is the side that defends. With Delta as BombTeam, a Delta player may defuse an
    // armed site and a Recon player may plant at an unarmed one.
    if (Active && team == BombTeam) CanDesactive = true;
    if (!Active && team != BombTeam) CanPlant = true;
}

void gx_BombDefuse::OnTriggerExit(Collider& other) {
    if (!active_ || !other.CompareTag("Player")) return;
    auto* view = other.GetComponent<net::NetView>();
    if (view == nullptr || !view->IsMine()) return;
    // ActorPlant holds a nickname, so this test relies on the body's object carrying its player's
    // name.
    if (other.gameObject().name() == ActorPlant && isStart) Send("StartPlantBomb", false);
    // A defuse stops like a plant when the defuser walks out.
    if (StartDesactive) Send("StartDesactiveBomb", false);
    // Cleared after the messages, because these flags decide which stop is sent.
    isStart = StartDesactive = false;
    CanPlant = CanDesactive = false;
    localBody_ = nullptr;
}

void gx_BombDefuse::OnUpdate() {
    if (!active_) return;
    if (const gx_RoundTime* clock = gx_RoundTime::Instance()) {
        // A `Rounds` match starts its next round in this scene: every site is fresh again.
        if (wasFinished_ && !clock->isFinish) ResetForRound();
        wasFinished_ = clock->isFinish;
    }
    // Waiting for players or after the round: nothing is planted, defused or counted.
    if (!ModeCalls::MatchOn()) return;
    // An exploded site stays Active with its countdown at zero. Without this return ArmedCountdown
    // would set it off again in each frame.
    if (BombDone) return;
    if ((CanPlant || CanDesactive) && localBody_.get() == nullptr) OnLocalDeath();  // the body went away
    if (CanUseThis) {
        if (CanPlant) PlantHandling();
        if (CanDesactive) DefuseHandling();
        if (Active) ArmedCountdown();
        UpdateLight();
    } else {
        // Reached when another site was armed: this one cannot be planted or count down until
        // ResetSite opens it again.
        Active = false;
        CanPlant = false;
    }
}

// Holding the key sends one start and letting go sends one stop, with isStart remembering which
// was last, so the network is not used in every frame. The press is only a request: the count
// begins when the message comes back and StartPlantBomb grants the site.
void gx_BombDefuse::PlantHandling() {
    if (gx_ActionButton::IsHeld()) {
        if (!isStart) {
            isStart = true;
            Send("StartPlantBomb", true);
        }
        // Returns before the reset at the end, which would otherwise undo each tick of CountDown
        // while the key is held.
        return;
    }
    if (isStart) {
        isStart = false;
        Send("StartPlantBomb", false);
    }
    TimeRemaing = TimeToActive;
}

// Works as PlantHandling does, with StartDesactive as the memory of the last message and the time
// that CountDownDesactive lowers.
void gx_BombDefuse::DefuseHandling() {
    if (gx_ActionButton::IsHeld()) {
        if (!StartDesactive) {
            StartDesactive = true;
            Send("StartDesactiveBomb", true);
        }
        return;
    }
    if (StartDesactive) {
        StartDesactive = false;
        Send("StartDesactiveBomb", false);
    }
    TimeRemaingDesactive = TimeToActive;
}

// Ticks once a second on the planter's client only. With TimeToActive at 5 the ticks leave 4, 3,
// 2, 1 and 0, and the arming message goes out at the fifth.
void gx_BombDefuse::CountDown() {
    TimeRemaing -= 1;
    if (TimeRemaing > 0) return;
    // Stopped before sending, so a later tick cannot send the arming a second time.
    CancelInvoke("CountDown");
    TimeRemaing = 0;
    if (net::NetView* view = networkView())
        view->RPC("BombActive", net::RpcTarget::AllBufferedViaServer, true, ID);
}

void gx_BombDefuse::CountDownDesactive() {
    TimeRemaingDesactive -= 1;
    if (TimeRemaingDesactive > 0) return;
    CancelInvoke("CountDownDesactive");
    TimeRemaingDesactive = 0;
    // Needs no site number: it goes through this site's own view and concerns no other site. Being
    // buffered, it also reaches players who join later.
    if (net::NetView* view = networkView()) view->RPC("DesactiveBomb", net::RpcTarget::AllBufferedViaServer);
}

// Each client runs the armed bomb down by itself from the start value BombActive gave it; no
// message announces the explosion.
void gx_BombDefuse::ArmedCountdown() {
    countdown -= Time::deltaTime();
    if (countdown > 0) {
        // Started again only once the source is silent, so a beep is not cut off by the next
        // frame.
        if (AudioSource* source = Source.get(); source != nullptr && !source->isPlaying())
            source->PlayDelayed(0.8f);
        return;
    }
    Explode();
}

void gx_BombDefuse::Explode() {
    // Set before anything else, as it is what keeps OnUpdate and late messages from working on a
    // bomb that has gone off.
    BombDone = true;
    countdown = 0;
    StartSequence(ExplosionSequence());
    // Every client gets here, so only the planter's own posts the points; otherwise they would be
    // given once per player.
    if (ActorPlant == LocalName()) PlayerProperties::PostScore(Client().LocalPlayer(), XPForExplote);
}

void gx_BombDefuse::UpdateLight() {
    Light* light = RedLight.get();
    if (Active) {
        curveTime += 1.7f * Time::deltaTime();
        if (light != nullptr) light->intensity = LightCurve.Evaluate(curveTime);
    } else if (light != nullptr) {
        // Eases toward dark by a share of what is left: at 50 frames a second, 4 percent of the
        // remaining brightness per frame.
        light->intensity = Mathf::Lerp(light->intensity, 0.0f, 2 * Time::deltaTime());
    }
}

// Also called by OnUpdate when the body vanished without leaving the trigger. The stops are sent
// while the flags still say what was under way, and only then are the flags cleared.
void gx_BombDefuse::OnLocalDeath() {
    if (isStart) Send("StartPlantBomb", false);
    if (StartDesactive) Send("StartDesactiveBomb", false);
    CancelInvoke("CountDown");
    CancelInvoke("CountDownDesactive");
    isStart = StartDesactive = false;
    CanPlant = CanDesactive = false;
    localBody_ = nullptr;
}

void gx_BombDefuse::OnPlayerLeft(net::Player player) {
    // A planter or defuser who quits holds the site no longer.
    if (!isBussy) return;
    const int actor = player.ActorNumber();
    if (actor != plantActor_ && actor != defuseActor_) return;
    isBussy = false;
    NetStart = false;
    plantMine_ = defuseMine_ = false;
}

// The name is compared as a string_view because comparing two char pointers would compare
// addresses, not text.
void gx_BombDefuse::Send(const char* method, bool enter) {
    // A release stops this client's count at once: a tick between the release and its echo would arm or
    // defuse after the player let go.
    if (!enter)
        CancelInvoke(std::string_view(method) == "StartPlantBomb" ? "CountDown" : "CountDownDesactive");
    // Through the service to everyone, the sender included, so every client sees one order of takers.
    if (net::NetView* view = networkView()) view->RPC(method, net::RpcTarget::AllBufferedViaServer, enter);
}

Team gx_BombDefuse::SenderTeam(const net::MessageInfo& info) const {
    return PlayerProperties::GetPlayerTeam(info.Sender);
}

void gx_BombDefuse::StartPlantBomb(bool enter, const net::MessageInfo& info) {
    // The messages are buffered, so a joiner also receives those of rounds already over; they must
    // not touch the present one.
    if (ModeCalls::FromEarlierRound(info)) return;
    const std::string nick = info.Sender.NickName();
    // A replayed message never counts as this client's own, so rebuilding the site from the buffer
    // starts no count.
    const bool mine = info.Sender == Client().LocalPlayer() && !info.replayed;
    if (enter) {
        // Checked on arrival by each client, since the site may have been armed or closed while
        // the message was under way.
        if (!CanUseThis || Active || BombDone || SenderTeam(info) == BombTeam) {
            RpcSender::Refuse(info, "StartPlantBomb", "the site cannot be planted by that player now");
            return;
        }
        if (isBussy) return;  // somebody else's plant arrived first
        NetStart = true;
        ActorPlant = nick;
        plantActor_ = info.Sender.ActorNumber();
        isBussy = true;
        plantMine_ = mine;
        if (mine) {
            TimeRemaing = TimeToActive;
            // The first tick comes a full second after the grant, so the time spent waiting for
            // the echo does not shorten the plant.
            InvokeRepeating("CountDown", 1, 1, [this] { CountDown(); });
        }
        return;
    }
    // A stop from anyone but the planter holding the site (a player whose start came second) changes nothing.
    if (nick != ActorPlant || (!isBussy && !mine)) return;
    NetStart = false;
    // A stop can arrive after the arming, when a defuser may already hold the site. Freeing it
    // then would let a second defuser in.
    if (!Active) isBussy = false;
    plantMine_ = false;
    if (mine) {
        CancelInvoke("CountDown");
        TimeRemaing = BarProgress = TimeToActive;
    }
}

void gx_BombDefuse::StartDesactiveBomb(bool enter, const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    const std::string nick = info.Sender.NickName();
    const bool mine = info.Sender == Client().LocalPlayer() && !info.replayed;
    if (enter) {
        // The reverse of planting: the bomb must be armed and not yet gone off, and the sender
        // must belong to the defending team.
        if (!Active || BombDone || SenderTeam(info) != BombTeam) {
            RpcSender::Refuse(info, "StartDesactiveBomb", "the site cannot be defused by that player now");
            return;
        }
        if (isBussy) return;  // somebody else's defuse arrived first
        ActorDesactive = nick;
        defuseActor_ = info.Sender.ActorNumber();
        isBussy = true;
        defuseMine_ = mine;
        if (mine) {
            // Each attempt begins with the full time; a defuse broken off earlier earns nothing.
            TimeRemaingDesactive = TimeToActive;
            InvokeRepeating("CountDownDesactive", 1, 1, [this] { CountDownDesactive(); });
        }
        return;
    }
    if (nick != ActorDesactive) return;  // not the defuser holding the site: nothing to stop
    isBussy = false;
    defuseMine_ = false;
    if (mine) {
        CancelInvoke("CountDownDesactive");
        TimeRemaingDesactive = BarProgressDesactive = TimeToActive;
    }
}

void gx_BombDefuse::BombActive(bool act, int site, const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    if (act && !CanUseThis) {
        // Two plants finished together: the service's order armed the other site first.
        RpcSender::Refuse(info, "BombActive", "another site is armed");
        return;
    }
    // The sender must still hold the site. If the order was start, stop, finish, the stop has
    // cleared isBussy, and the arming is refused on every client alike.
    if (!isBussy || Active || info.Sender.NickName() != ActorPlant) {
        RpcSender::Refuse(info, "BombActive", "not the planter of this site");
        return;
    }
    // A number that fits no site must not reach the loop below: it would match no ID, and every
    // site would be closed, this one included.
    if (site < 0 || site >= static_cast<int>(AllBombs.size())) {
        RpcSender::Refuse(info, "BombActive", "no such site");
        return;
    }
    NetStart = false;
    isBussy = false;
    plantMine_ = false;
    // Disarming only gives the bomb its full time back; the other sites are not touched.
    if (!act) {
        Active = false;
        countdown = TimeToExplote;
        return;
    }
    Active = true;
    CanPlant = isStart = false;
    if (!info.replayed) Debug::Log("Bomb armed at " + gameObject().name() + " by " + ActorPlant);
    // Counted from the arming on the shared clock, so a joiner's bomb goes off with everyone's.
    countdown = std::max(0.0f, TimeToExplote - ModeCalls::Age(info));
    // One bomb per round: the other sites are closed, any plant there is dropped and their bombs
    // are hidden. They stay closed until the next round's reset.
    for (const Ref<gx_BombDefuse>& ref : AllBombs) {
        gx_BombDefuse* other = ref.get();
        if (other == nullptr || other->ID == site) continue;
        other->CanUseThis = false;
        other->CanPlant = other->CanDesactive = false;
        // A plant under way there stops: that site can no longer be armed.
        other->CancelInvoke("CountDown");
        other->isBussy = other->NetStart = other->isStart = other->plantMine_ = false;
        other->TimeRemaing = other->TimeToActive;
        if (GameObject* bomb = other->BombObject.get()) bomb->SetActive(false);
    }
    // With TimeToExplote at 30, a message 12 s old leaves 18 s and the bomb goes on ticking. One
    // 40 s old is held at 0, so the blast, its points and the round's end are not played again for
    // a joiner.
    if (info.replayed && countdown <= 0) {
        // Went off before this client came: the state only.
        BombDone = true;
        if (GameObject* bomb = BombObject.get()) bomb->SetActive(false);
    }
}

void gx_BombDefuse::DesactiveBomb(const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    // Only the defuser who holds an armed site can finish, so a defuse whose stop arrived first is
    // refused.
    if (!Active || !isBussy || info.Sender.NickName() != ActorDesactive) {
        RpcSender::Refuse(info, "DesactiveBomb", "not the defuser of this site");
        return;
    }
    CancelInvoke("CountDownDesactive");
    // Comes before DefuseSequence, which sets RoundFinish; in the other order this reset would
    // clear it and the winner text would not show.
    ResetSite();
    NetStart = false;
    if (info.replayed) return;  // a joiner restores the site, not the round's end
    Debug::Log("Bomb defused at " + gameObject().name() + " by " + info.Sender.NickName());
    StartSequence(DefuseSequence());
    // Only the defuser's own client posts, so the points are given once.
    if (info.Sender == Client().LocalPlayer()) PlayerProperties::PostScore(info.Sender, XPForExplote);
}

// Puts back the state of play. The names, actor numbers, bars and last winner are left alone;
// ResetForRound clears those as well.
void gx_BombDefuse::ResetSite() {
    BombDone = CanPlant = CanDesactive = isStart = isBussy = StartDesactive = RoundFinish = Active = false;
    plantMine_ = defuseMine_ = false;
    lightAlpha = curveTime = 0;
    TimeRemaing = TimeRemaingDesactive = TimeToActive;
    countdown = TimeToExplote;
    if (GameObject* bomb = BombObject.get()) bomb->SetActive(true);
    if (Light* light = RedLight.get()) light->intensity = 0;
    // Reopens a site that was closed because another one had been armed.
    CanUseThis = true;
    Debug::Log("Reset");
}

void gx_BombDefuse::ResetForRound() {
    // Sequences and ticks stop before the state is reset, or one left from the last round could
    // write into the new one.
    StopAllSequences();
    CancelInvoke();
    ResetSite();
    BarProgress = BarProgressDesactive = TimeToActive;
    NetStart = false;
    ActorPlant.clear();
    ActorDesactive.clear();
    plantActor_ = defuseActor_ = 0;
    lastWinner.clear();
    // A body inside when the round turned is gone: the player enters again.
    localBody_ = nullptr;
}

void gx_BombDefuse::Blast() {
    const Vector3 at = transform().position();
    if (!ExplosionSound.empty()) AudioSource::PlayClipAtPoint(ExplosionSound, at);
    if (!ExplosionEffect.empty())
        if (GameObject* effect = Instantiate(ExplosionEffect, at, Quaternion::identity)) Destroy(effect, 7);
}

// Three blasts at 0, 1.2 and 2.05 seconds. The screen starts to darken at the second, a fade of
// about one second, so it is mostly black when the winner is decided at the third.
Sequence gx_BombDefuse::ExplosionSequence() {
    Blast();
    if (GameObject* bomb = BombObject.get()) bomb->SetActive(false);
    co_await WaitForSeconds(1.2f);
    Blast();
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->FinalFade(true, false, 1);
    co_await WaitForSeconds(0.85f);
    RoundWinner(true);
    // Set after RoundWinner, because WinnerText builds its line once, from lastWinner, when it
    // first sees this flag.
    RoundFinish = true;
    Blast();
    co_await EndRound(true);
}

Sequence gx_BombDefuse::DefuseSequence() {
    RoundWinner(false);
    RoundFinish = true;
    co_await EndRound(false);
}

Sequence gx_BombDefuse::EndRound(bool faded) {
    co_await WaitForSeconds(TimeForNextRound);
    // Cleared before the round is finished, so the site's winner text is gone when the end panel
    // appears.
    RoundFinish = false;
    if (gx_RoundTime* clock = gx_RoundTime::Instance())
        clock->FinishRound(faded ? "bomb exploded" : "bomb defused");
    // The round's end panel shows through the lifted black.
    if (faded)
        if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->FinalFade(false, false, 0);
}

// A detonation goes to the attackers and a defuse to the defenders: with BombTeam Delta, an
// explosion scores for Recon.
void gx_BombDefuse::RoundWinner(bool detonated) {
    Team winner = Team::None;
    if (BombTeam == Team::Delta) winner = detonated ? Team::Recon : Team::Delta;
    if (BombTeam == Team::Recon) winner = detonated ? Team::Delta : Team::Recon;
    if (winner == Team::None) return;  // a site nobody defends scores nothing
    if (const gx_GameData* data = gx_GameData::Instance())
        lastWinner = winner == Team::Delta ? data->Team1Name : data->Team2Name;
    // Every client runs this, but only the master writes the team score, or the round would be
    // counted once per client.
    if (Client().IsMasterClient()) PlayerProperties::SetTeamScore(winner);
}

std::string_view gx_BombDefuse::HintText() const {
    // NetStart hides the hint as soon as anyone's plant is under way, not just this player's.
    if (!Active && CanPlant && !NetStart) return "Press [E] to plant bomb!.";
    if (Active && CanDesactive && !StartDesactive && !isBussy) return "Press [E] to desactive the bomb!.";
    return {};
}

// The texts below are written into buffers the site keeps, so a frame that draws them allocates nothing once
// they have grown to their length.
const std::string& gx_BombDefuse::ProgressText() {
    // Starts as an empty string, so when no case applies the result is empty, which OnGUI takes as
    // nothing to draw.
    char buffer[64] = "";
    // Needs both the granted hold and the key still down, so a player whose start came second sees
    // no progress.
    if (plantMine_ && isStart && !Active)
        std::snprintf(buffer, sizeof buffer, "Activating bomb in: %.1f", static_cast<double>(TimeRemaing));
    else if (defuseMine_ && StartDesactive && Active)
        std::snprintf(buffer, sizeof buffer, "Desactive bomb in: %.1f",
                      static_cast<double>(TimeRemaingDesactive));
    progressText_.assign(buffer);
    return progressText_;
}

const std::string& gx_BombDefuse::CountdownText() {
    char buffer[96] = "";
    // The format pads to four characters with zeros, so 7.5 reads "07.5" and the text keeps its
    // width below ten seconds. A long team name is cut to fit the buffer.
    if (Active && !RoundFinish)
        std::snprintf(buffer, sizeof buffer, "%s Bomb will explode in: %04.1f", teamName_.c_str(),
                      static_cast<double>(countdown));
    countdownText_.assign(buffer);
    return countdownText_;
}

const std::string& gx_BombDefuse::WinnerText() {
    if (!RoundFinish) {
        // Emptied while no round has finished, so the next win builds its line anew from the new
        // lastWinner.
        winnerText_.clear();
    } else if (winnerText_.empty()) {
        winnerText_ = "TEAM " + Upper(lastWinner) + " WON THIS ROUND\n<size=10>WAIT...</size>";
    }
    return winnerText_;
}

void gx_BombDefuse::OnGUI() {
    if (!active_ || !CanUseThis) return;
    GUI::SetDepth(-600);
    const float w = static_cast<float>(Screen::width() / 2), h = static_cast<float>(Screen::height() / 2);
    const float fullH = static_cast<float>(Screen::height());
    if (const std::string_view hint = HintText(); !hint.empty())
        GUI::Label(Rect(w - 75, h + 50, 250, 50), hint);
    if (const std::string& progress = ProgressText(); !progress.empty()) {
        float& bar = Active ? BarProgressDesactive : BarProgress;
        // The time drops in whole seconds, so the bar heads for the value the next tick will
        // bring, from 5 toward 4, and moves smoothly in between.
        const float target = (Active ? TimeRemaingDesactive : TimeRemaing) - 1;
        bar = Mathf::Lerp(bar, target, 0.5f * Time::deltaTime());
        GUI::Label(Rect(w - 75, h + 50, 350, 70), progress);
        // The bars are 30 units wide per second: a TimeToActive of 5 gives a background of 150.
        GUI::DrawTexture(Rect(w - 75, h + 110, TimeToActive * 30, 15), "BackBar");
        GUI::DrawTexture(Rect(w - 75, h + 110, bar * 30, 15), "BarTexture");
    }
    if (const std::string& count = CountdownText(); !count.empty()) {
        const Color before = GUI::color();
        GUI::SetColor(CountdownRed() ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1));
        GUI::Label(Rect(10, fullH - 175, 350, 50), count);
        // The GUI colour is shared by whatever is drawn next, so the old one is put back.
        GUI::SetColor(before);
    }
    if (const std::string& won = WinnerText(); !won.empty()) GUI::Label(Rect(w - 150, h + 10, 300, 70), won);
}

}  // namespace kora
