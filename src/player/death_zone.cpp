/*
 * Gives a living player who enters the volume a countdown, and kills the local player when it runs
 * out. OnTriggerEnter starts a repeating timer, and Tick lowers and shows the count. Leaving,
 * death, the end of the round and disabling the zone all lead to Stop, which cancels the timer and
 * refills the count for the next entry.
 */
#include "player/death_zone.h"

#include "core/event_handler.h"
#include "match/game_manager.h"
#include "match/player_ui_bank.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"
#include "platform/net/network_client.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "player/player_damage_manager.h"

namespace kora {

KORA_COMPONENT(gx_DeathZone) {
    d.Field("TimeToDeath", &gx_DeathZone::TimeToDeath);
    d.Field("CustomMessage", &gx_DeathZone::CustomMessage);
    d.Field("KillZoneUI", &gx_DeathZone::KillZoneUI);
}

namespace {
constexpr std::string_view kTimer = "regressive";
}

void gx_DeathZone::Awake() {
    CountDown = TimeToDeath;
    Collider* volume = GetComponent<Collider>();
    // Without a collider no trigger event could arrive, so the component logs an error and removes
    // itself.
    if (volume == nullptr) {
        Debug::LogError("This Go " + gameObject().name() + " need have a collider");
        runtime().Destroy(this);
        return;
    }
    volume->isTrigger = true;
    if (KillZoneUI.get() == nullptr)
        if (gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance()) KillZoneUI = bank->KillZoneUI;
}

void gx_DeathZone::OnEnable() {
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] { Stop(); });
    gx_EventHandler::OnRoundEnd().Add(this, [this] { Stop(); });
}

void gx_DeathZone::OnDisable() {
    gx_EventHandler::RemoveOwner(this);
    Stop();
}

void gx_DeathZone::OnTriggerEnter(Collider& other) {
    // While a countdown runs, further entries are ignored, so a second collider cannot start it
    // again.
    if (mOn || !other.CompareTag("Player")) return;
    const auto* damage = other.transform().root().gameObject().GetComponent<gx_PlayerDamageManager>();
    if (damage == nullptr || damage->health <= 0) return;
    // The first tick comes after one second: with a TimeToDeath of 5 the display starts at 05 and
    // the kill follows five seconds later.
    InvokeRepeating(kTimer, 1, 1, [this] { Tick(); });
    mOn = true;
    if (GameObject* ui = KillZoneUI.get()) ui->SetActive(true);
    ShowCount();
}

void gx_DeathZone::OnTriggerExit(Collider& other) {
    if (other.CompareTag("Player")) Stop();
}

void gx_DeathZone::ShowCount() {
    GameObject* ui = KillZoneUI.get();
    Text* text = ui != nullptr ? ui->GetComponentInChildren<Text>(true) : nullptr;
    if (text == nullptr) return;
    text->text = CustomMessage + "<color=red><size=25>" + Format("{0:00}", CountDown) + "</size>s</color>";
}

void gx_DeathZone::Tick() {
    --CountDown;
    ShowCount();
    if (CountDown >= 1) return;
    const int view = gx_GameManager::Shared().m_view;
    // A view number of zero or less means there is no local player to look up, and nobody is
    // killed.
    if (net::NetView* local = view > 0 ? net::NetworkClient::Get().FindView(view) : nullptr)
        if (auto* damage = local->GetComponent<gx_PlayerDamageManager>()) damage->Suicide();
    // Repeating Stop does no harm: a second call finds mOn false and just resets the same values.
    Stop();
}

void gx_DeathZone::Stop() {
    CancelInvoke(kTimer);
    CountDown = TimeToDeath;
    // The panel may be the one from the bank, which other zones can use too, so a zone that is not
    // counting must not hide it.
    if (mOn)
        if (GameObject* ui = KillZoneUI.get()) ui->SetActive(false);
    mOn = false;
}

}  // namespace kora
