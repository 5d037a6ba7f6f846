/*
 * Runs a ragdoll from its first push to the respawn of the local player. Awake frees the rigid
 * bodies and pushes them; RespawnAfter turns on the kill camera and its panel, hangs the given
 * root on the right hand and starts Countdown. That sequence fades the screen, spawns the player
 * and finally destroys the ragdoll it runs on.
 */
#include "player/ragdoll.h"

#include "core/game_data.h"
#include "hud/kill_cam.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/physics/rigidbody.h"

namespace kora {

KORA_COMPONENT(gx_Ragdoll) {
    d.Field("m_ForceFactor", &gx_Ragdoll::m_ForceFactor);
    d.Field("KillCam", &gx_Ragdoll::KillCam);
    d.Field("RightHand", &gx_Ragdoll::RightHand);
}

void gx_Ragdoll::Awake() {
    std::vector<Rigidbody*> bodies;
    gameObject().GetComponentsInChildren(bodies, true);
    const float dt = Time::deltaTime();
    for (Rigidbody* rb : bodies) {
        m_Rigidbodies.emplace_back(rb);
        rb->isKinematic = false;
        // Uses m_velocity as it stands when Awake runs; a later GetVelocity call does not change
        // the push. With a speed of 3, a frame of 0.02 s and factor 1 the impulse is 150. A zero
        // frame time gives no impulse instead of a division by zero.
        rb->AddForce(dt > 0 ? m_velocity / dt * m_ForceFactor : Vector3(), ForceMode::Impulse);
    }
}

void gx_Ragdoll::RespawnAfter(const std::string& killer, Transform* netRoot, net::Player view, int gunID,
                              DamageCause cause) {
    if (gx_KillCam* cam = KillCam.get()) {
        cam->gameObject().SetActive(true);
        cam->SetTarget(view, cause, killer, nullptr);
    }
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->OnKillCam(true, killer, gunID);
    // Parented to the hand, the root moves along with the falling body.
    if (Transform* hand = RightHand.get(); hand != nullptr && netRoot != nullptr) {
        const Vector3 local = netRoot->localPosition();
        netRoot->SetParent(hand, false);
        netRoot->SetLocalPosition(local);
    }
    StartSequence(Countdown());
}

// With the fallback of 5 s the fade starts after about 3.33 s and the spawn follows about 1.67 s
// later. The fade is skipped once the room menu reports the match finished.
Sequence gx_Ragdoll::Countdown() {
    gx_GameData* data = gx_GameData::Instance();
    const float total = data != nullptr ? data->PlayerRespawnTime : 5.0f;
    co_await WaitForSeconds(total * 2.0f / 3.0f);
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    if (gx_UIReferences* hud = gx_UIReferences::Instance();
        hud != nullptr && (menu == nullptr || !menu->isFinish))
        hud->FinalFade(true, false, 1);
    co_await WaitForSeconds(total / 3.0f);
    if (gx_GameManager* gm = gx_GameManager::Instance()) gm->SpawnPlayer(gm->LocalPlayerTeam);
    if (gx_KillCam* cam = KillCam.get()) Destroy(&cam->gameObject());
    if (gx_UIReferences* hud = gx_UIReferences::Instance()) hud->OnKillCam(false, "", 0);
    // Kept last, since this object owns the running sequence.
    Destroy(&gameObject());
}

}  // namespace kora
