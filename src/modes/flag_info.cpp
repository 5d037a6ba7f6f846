/*
 * Moves a flag between home, carried and dropped; online, pick-ups, drops, returns and captures
 * travel as remote calls that are checked on arrival. The toucher's own client sends the pick-up,
 * and LateUpdate then moves the flag with its carrier. The carrier's client sends the capture,
 * while the master sends drops and returns. Drop and GoHome are the two places where a carrier is
 * released. Offline, the same steps are called directly.
 */
#include "modes/flag_info.h"

#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/network_callbacks.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "match/game_manager.h"
#include "match/round_time.h"
#include "modes/mode_calls.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/string_format.h"
#include "platform/media/camera.h"
#include "platform/media/screen.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/ui/gui.h"
#include "player/player_damage_manager.h"
#include "player/player_settings.h"

namespace kora {

KORA_COMPONENT(gx_FlagInfo) {
    d.Field("FlagIcon", &gx_FlagInfo::FlagIcon);
    d.Field("IconTarget", &gx_FlagInfo::IconTarget);
    d.Field("IconSize", &gx_FlagInfo::IconSize);
    d.Field("Team", &gx_FlagInfo::Team);
    d.Field("ReturnTime", &gx_FlagInfo::ReturnTime);
    d.Field("SpheCollider", &gx_FlagInfo::SpheCollider);
}
// Registered by hand because the call's name differs from the method's: OnPickup is already the
// local step that RpcOnPickup ends in.
[[maybe_unused]] static const bool kOnPickupRpc =
    net::RpcRegistry::Register<gx_FlagInfo>("OnPickup", &gx_FlagInfo::RpcOnPickup);
KORA_RPC(gx_FlagInfo, OnDrop);
KORA_RPC(gx_FlagInfo, OnReturn);
KORA_RPC(gx_FlagInfo, OnCapture);

namespace {

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// One slot per team, held by the runtime, so a flag reaches the other team's flag without
// searching the scene.
struct FlagSlots {
    Ref<gx_FlagInfo> slots[2];
};

Ref<gx_FlagInfo>& SlotOf(Team team) {
    return Runtime::Get().Service<FlagSlots>().slots[team == Team::Recon ? 1 : 0];
}

// NaN or infinity in a drop position would spoil the transform and every distance measured from
// it.
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

gx_FlagInfo* gx_FlagInfo::FlagOf(kora::Team team) {
    return SlotOf(team).get();
}

void gx_FlagInfo::Awake() {
    // Home is wherever the flag stands at this moment, so it must be in place before Awake runs.
    m_HomePosition = transform().position();
    SlotOf(Team) = this;
    IconColor = PlayerProperties::GetTeamColor(Team);
    if (!SpheCollider) SpheCollider = GetComponent<SphereCollider>();
}

void gx_FlagInfo::OnEnable() {
    gx_NetworkCallbacks::PlayerLeftRoom().Add(this, [this](net::Player p) { OnPlayerLeft(p); });
}

void gx_FlagInfo::OnDisable() {
    gx_NetworkCallbacks::RemoveOwner(this);
}

void gx_FlagInfo::OnDestroy() {
    // Cleared only while it still points here: another flag of the same team may have taken the
    // slot since.
    if (SlotOf(Team).get() == this) SlotOf(Team) = nullptr;
}

bool gx_FlagInfo::Online() const {
    return Client().InRoom() && !Client().OfflineMode();
}

bool gx_FlagInfo::AtHome() const {
    // A carried flag follows its carrier: standing on the home spot does not bring it home.
    return !carried_ && transform().position() == m_HomePosition;
}

bool gx_FlagInfo::CanBePickedUpBy(gx_PlayerSettings& player) {
    // A fallen body touches nothing.
    if (const auto* health = player.GetComponent<gx_PlayerDamageManager>();
        health != nullptr && health->health <= 0)
        return false;
    // At home only another team can take it. Once dropped, either team may touch it, and OnPickup
    // decides between carrying and returning.
    if (AtHome()) return player.m_Team != Team;
    return !carried_;
}

void gx_FlagInfo::OnPickup(gx_PlayerSettings& player) {
    // A flag's own team never carries it; the touch sends a dropped flag home. Online, Return acts
    // only on the master, which runs this same echoed pick-up.
    if (player.m_Team == Team) {
        if (!AtHome()) Return();
        return;
    }
    m_CarryingPlayer = &player;
    carried_ = true;
    const net::NetView* view = player.networkView();
    // The actor number outlasts the body, so OnPlayerLeft and OnCapture can still tell who the
    // carrier was.
    carrierActor_ = view != nullptr ? view->OwnerActorNr() : Client().LocalPlayer().ActorNumber();
    lastCarrierPosition_ = player.transform().position();
    // Both marks mean "already sent for this carry", so a new carry starts with them cleared.
    dropSent_ = captureSent_ = false;
}

void gx_FlagInfo::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Player") || !ModeCalls::MatchOn()) return;
    auto* body = other.GetComponentInParent<gx_PlayerSettings>();
    if (body == nullptr || !CanBePickedUpBy(*body)) return;
    auto* view = body->networkView();
    // Offline there is no echo to wait for, so the pick-up applies at once.
    if (!Online()) {
        OnPickup(*body);
        ObtainedLine();
        return;
    }
    // Other clients can see the same body enter; only its owner sends, so one touch makes one
    // call.
    if (view == nullptr || !view->IsMine()) return;
    if (net::NetView* own = NetworkView())
        own->RPC("OnPickup", net::RpcTarget::AllBufferedViaServer, Client().LocalPlayer(), view->ViewID());
}

void gx_FlagInfo::RpcOnPickup(net::Player player, int view, const net::MessageInfo& info) {
    // A joiner also receives the buffered calls of finished rounds, which would move a flag that
    // has since gone home.
    if (ModeCalls::FromEarlierRound(info)) return;
    if (player != info.Sender) {
        RpcSender::Refuse(info, "OnPickup", "picks up in another player's name");
        return;
    }
    net::NetView* bodyView = Client().FindView(view);
    if (bodyView == nullptr) return;  // the body is gone
    if (!RpcSender::IsOwner(info, *bodyView, "OnPickup")) return;
    auto* body = bodyView->GetComponent<gx_PlayerSettings>();
    // Of two pick-ups at once, the later one finds the flag taken.
    if (body == nullptr || !CanBePickedUpBy(*body)) return;
    OnPickup(*body);
    if (info.Sender == Client().LocalPlayer() && !info.replayed) ObtainedLine();
}

void gx_FlagInfo::ObtainedLine() {
    const kora::Team mine = PlayerProperties::GetPlayerTeam(Client().LocalPlayer());
    const std::string other = mine == kora::Team::Delta ? "Recon" : "Delta";
    gx_EventHandler::KillEvent(LocalName(), "", Format(gx_GameTexts::ObtainedFlag, other),
                               PlayerProperties::GetTeamName(mine), 777, 15);
}

void gx_FlagInfo::OnDrop(Vector3 position, const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    if (!RpcSender::IsMaster(info, "OnDrop")) return;
    if (!Finite(position)) {
        RpcSender::Refuse(info, "OnDrop", "not a position");
        return;
    }
    // A joiner counts the return from the drop's time on the shared clock.
    Drop(position, ReturnTime - ModeCalls::Age(info));
}

void gx_FlagInfo::Drop(Vector3 position, float returnIn) {
    m_CarryingPlayer = nullptr;
    carried_ = false;
    carrierActor_ = 0;
    dropSent_ = false;
    transform().SetPosition(position);
    // A drop call 6 seconds old leaves 9 of the default 15. An older one than 15 is cut to 0,
    // which runs out at the next LateUpdate; a negative rest could be mistaken for the idle mark
    // -1.
    m_ReturnTimer = std::max(0.0f, returnIn);
}

void gx_FlagInfo::OnReturn(const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    if (!RpcSender::IsMaster(info, "OnReturn")) return;
    GoHome();
}

// The common end of returns, captures and new rounds. The sent marks are not touched here, as the
// next pick-up clears them.
void gx_FlagInfo::GoHome() {
    // Home and free: a carrier who re-took it before the return timer ran out carries it no longer.
    m_CarryingPlayer = nullptr;
    carried_ = false;
    carrierActor_ = 0;
    m_ReturnTimer = -1;
    transform().SetPosition(m_HomePosition);
}

void gx_FlagInfo::Return() {
    if (!Online()) {
        GoHome();
        return;
    }
    // The timer runs out on every client, but only the master sends, so the room gets one buffered
    // return and the others wait for OnReturn.
    if (Client().IsMasterClient())
        if (net::NetView* own = NetworkView()) own->RPC("OnReturn", net::RpcTarget::AllBuffered);
}

void gx_FlagInfo::Capture() {
    if (!Online()) {
        GoHome();
        Captured(true);
        return;
    }
    // Marked before sending: until OnCapture takes the flag home, later frames still pass the
    // distance test and would send again.
    captureSent_ = true;
    if (net::NetView* own = NetworkView())
        own->RPC("OnCapture", net::RpcTarget::AllBuffered, Client().LocalPlayer());
}

void gx_FlagInfo::OnCapture(net::Player player, const net::MessageInfo& info) {
    if (ModeCalls::FromEarlierRound(info)) return;
    if (info.replayed) {
        GoHome();  // a joiner takes the state: the flag is home
        return;
    }
    // The sender must be the carrier known here. A second capture call finds the flag no longer
    // carried and scores nothing.
    if (player != info.Sender || !carried_ || info.Sender.ActorNumber() != carrierActor_) {
        RpcSender::Refuse(info, "OnCapture", "not the carrier of this flag");
        return;
    }
    GoHome();
    captureSent_ = false;
    // Only the capturer's client adds the score; otherwise each client in the room would add it
    // once more.
    if (info.Sender == Client().LocalPlayer()) Captured(true);
}

void gx_FlagInfo::Captured(bool local) {
    if (!local) return;
    const net::Player me = Client().LocalPlayer();
    const kora::Team mine = PlayerProperties::GetPlayerTeam(me);
    gx_EventHandler::KillEvent(LocalName(), "", std::string(gx_GameTexts::CaptureTheFlag),
                               PlayerProperties::GetTeamName(mine), 777, 15);
    if (!Online()) return;
    PlayerProperties::SetTeamScore(mine == kora::Team::Recon ? kora::Team::Recon : kora::Team::Delta);
    PlayerProperties::PostScore(me, Random::Range(150, 200));
}

void gx_FlagInfo::OnPlayerLeft(net::Player player) {
    // A carrier who quits drops the flag where he last was.
    if (!carried_ || player.ActorNumber() != carrierActor_) return;
    // All clients hear of the departure but the master alone sends. The mark also keeps LateUpdate
    // from sending the same drop when it finds the body gone.
    if (!Client().IsMasterClient() || dropSent_) return;
    dropSent_ = true;
    if (net::NetView* own = NetworkView())
        own->RPC("OnDrop", net::RpcTarget::AllBuffered, lastCarrierPosition_);
}

void gx_FlagInfo::LateUpdate() {
    if (const gx_RoundTime* clock = gx_RoundTime::Instance()) {
        // A `Rounds` match starts its next round in this scene: both flags are home, as a joiner of this
        // round (who skips the earlier rounds' calls) sees them.
        if (wasFinished_ && !clock->isFinish) GoHome();
        wasFinished_ = clock->isFinish;
    }
    gx_PlayerSettings* carrier = m_CarryingPlayer.get();
    if (carried_) {
        const auto* health = carrier != nullptr ? carrier->GetComponent<gx_PlayerDamageManager>() : nullptr;
        // A vanished body counts as down too; the drop then uses the last position at which the
        // flag followed it.
        const bool down = carrier == nullptr || (health != nullptr && health->health <= 0);
        if (down && !dropSent_) {
            if (!Online()) {
                Drop(lastCarrierPosition_, ReturnTime);
            } else if (Client().IsMasterClient()) {
                dropSent_ = true;
                if (net::NetView* own = NetworkView())
                    own->RPC("OnDrop", net::RpcTarget::AllBuffered, lastCarrierPosition_);
            }
        }
    }
    // Read again, because an offline Drop just above has cleared the carrier.
    carrier = m_CarryingPlayer.get();
    if (carried_ && carrier != nullptr) {
        lastCarrierPosition_ = carrier->transform().position();
        transform().SetPosition(lastCarrierPosition_);
        // Online the actor number decides, so just one client, the carrier's, goes on to send the
        // capture.
        const bool local =
            Online() ? carrierActor_ == Client().LocalPlayer().ActorNumber() : carrier->isLocal();
        gx_FlagInfo* own = FlagOf(Team == kora::Team::Recon ? kora::Team::Delta : kora::Team::Recon);
        // Here `own` is the flag of the carrier's team. It must be home, so while both flags are
        // away neither can be captured. A distance of 4.9 captures, exactly 5 does not.
        if (local && !captureSent_ && own != nullptr && own != this && own->AtHome() &&
            Vector3::Distance(transform().position(), own->transform().position()) < kCaptureDistance)
            Capture();
    }
    // -1 means no timer is running. It is restored before Return, so a client that is not the
    // master stops counting instead of asking again each frame.
    if (m_ReturnTimer != -1) {
        m_ReturnTimer -= Time::deltaTime();
        if (m_ReturnTimer <= 0) {
            m_ReturnTimer = -1;
            Return();
        }
    }
}

void gx_FlagInfo::OnGUI() {
    const gx_GameManager* gm = gx_GameManager::Instance();
    const Camera* camera = gm != nullptr ? gm->CameraRendered() : nullptr;
    const Transform* target = IconTarget.get();
    if (camera == nullptr || target == nullptr || FlagIcon.empty()) return;
    const Vector3 at = camera->WorldToScreenPoint(target->position());
    // A point behind the camera still projects onto the screen, so its depth has to rule it out.
    if (at.z <= 0) return;
    GUI::SetColor(IconColor);
    // Screen points count y from the bottom, the GUI from the top: at height 1080 and y 700 the
    // icon's top is 1080 - 700 - 7 = 373. The default size of 7 is drawn 20 wide.
    GUI::DrawTexture(
        Rect(at.x - 5, static_cast<float>(Screen::height()) - at.y - 7, IconSize.x + 13, IconSize.y + 13),
        FlagIcon);
    // The GUI colour stays set for later drawing, which would otherwise take the team's tint.
    GUI::SetColor(Color::white);
}

}  // namespace kora
