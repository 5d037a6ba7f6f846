/*
 * Makes an idle local player leave the match. Each update either lets the time since lastInput
 * grow or resets it, and that one span drives the warning countdown and the final exit. With a
 * limit of 60 s, Watching turns on after 30 s, the countdown shows from 50 s and the player leaves
 * just after 60 s.
 */
#include "social/afk.h"

#include "core/game_data.h"
#include "core/network_game.h"
#include "match/game_manager.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/input.h"
#include "platform/net/network_client.h"

namespace kora {

KORA_COMPONENT(gx_AFK) {}

void gx_AFK::Awake() {
    gx_ManagedBehaviour::Awake();
    UIReferences = Ref<gx_UIReferences>(gx_UIReferences::Instance());
    const gx_GameData* data = gx_GameData::Instance();
    if (data != nullptr) AFKTimeLimit = data->AFKTimeLimit;
    // Without game data, or with detection turned off there, the component disables itself.
    if (data == nullptr || !data->DetectAFK) SetEnabled(false);
    // Starts the clock now, so time before this object existed does not count as idle.
    lastInput = Time::time();
}

void gx_AFK::OnUpdate() {
    const float t = Time::time();
    const gx_GameManager* gm = gx_GameManager::Instance();
    const bool hasPlayer = gm != nullptr && gm->OurPlayer.get() != nullptr;
    const Vector3 pointer = Input::mousePosition();
    // Touches count as input: a finger on the screen is a player at work.
    const bool idle =
        hasPlayer && !Input::anyKey() && Input::touchCount() == 0 && pointer == oldMousePosition;
    if (idle) {
        if (t - lastInput > AFKTimeLimit * 0.5f) Watching = true;
    } else {
        lastInput = t;
        // Watching limits the label lookup to the first input after a long idle spell instead of
        // every active frame.
        if (Watching)
            if (gx_UIReferences* hud = UIReferences.get())
                if (GameObject* label = hud->AFKText.get() ? &hud->AFKText.get()->gameObject() : nullptr)
                    label->SetActive(false);
        Watching = false;
    }
    oldMousePosition = pointer;
    // Taken after lastInput may have been reset, so fresh input in this same update already
    // restores the full time.
    const float left = AFKTimeLimit - (t - lastInput);
    if (lastInput + AFKTimeLimit - 10 < t && left >= 0)
        if (gx_UIReferences* hud = UIReferences.get()) hud->SetAFKCount(left);
    if (lastInput + AFKTimeLimit < t && !Leaving) {
        // Never cleared here, so the exit is requested once even though updates may continue while
        // the room is being left.
        Leaving = true;
        if (gx_NetworkGame* game = gx_NetworkGame::Instance()) game->hasAFKKick = true;
        Debug::Log(Format("{0} was idle for {1} s: leaving the match", net::NetworkClient::Get().NickName(),
                          AFKTimeLimit));
        if (net::NetworkClient::Get().InRoom()) {
            net::NetworkClient::Get().LeaveRoom();
        } else if (const gx_GameData* data = gx_GameData::Instance()) {
            SceneManager::LoadSceneAsync(data->MainMenuScene);
        }
    }
}

}  // namespace kora
