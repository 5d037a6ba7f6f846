/*
 * Collects the rigid bodies and hit boxes of a body model when it wakes, and later turns the model
 * into a free ragdoll. Ragdolled does the switch for both uses. Called with autoDestroy, it takes
 * the speed from the animation script and removes the body after ten seconds. Called through
 * SetLocalRagdoll, it uses the stored Velocity, and RespawnCountdown respawns the player and then
 * destroys the body.
 */
#include "player/body_part_manager.h"

#include <algorithm>

#include "core/game_data.h"
#include "match/game_manager.h"
#include "match/room_menu.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/animator.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player/player_animations.h"

namespace kora {

KORA_COMPONENT(gx_BodyPartManager) {
    d.Field("ApplyVelocityToRagdoll", &gx_BodyPartManager::ApplyVelocityToRagdoll);
    d.Field("PlayerAnimation", &gx_BodyPartManager::PlayerAnimation);
    d.Field("RightHand", &gx_BodyPartManager::RightHand);
    d.Field("PelvisBone", &gx_BodyPartManager::PelvisBone);
}

void gx_BodyPartManager::Awake() {
    std::vector<Rigidbody*> bodies;
    gameObject().GetComponentsInChildren(bodies, true);
    for (Rigidbody* rb : bodies) {
        // Bodies may already be listed before this runs, so one that is present is not added a
        // second time.
        const bool known = std::any_of(mRigidBody.begin(), mRigidBody.end(),
                                       [rb](const Ref<Rigidbody>& r) { return r.get() == rb; });
        if (!known) mRigidBody.emplace_back(rb);
    }
    if (!mRigidBody.empty()) SetKinematic(true);
    std::vector<Collider*> colliders;
    gameObject().GetComponentsInChildren(colliders, true);
    for (Collider* c : colliders) {
        if (!c->CompareTag(HitBoxTag)) continue;
        HitBoxs.push_back(Part{c->gameObject().name(), Ref<Collider>(c), 1, false});
    }
}

void gx_BodyPartManager::SetKinematic(bool kinematic) {
    for (const auto& r : mRigidBody)
        if (Rigidbody* rb = r.get()) rb->isKinematic = kinematic;
}

void gx_BodyPartManager::SetLocalRagdoll(Vector3 hitPos, Transform* netRoot, Vector3 velocity) {
    gameObject().SetActive(true);
    // Stored before Ragdolled runs, because that call reads Velocity when autoDestroy is false.
    Velocity = velocity;
    if (Transform* hand = RightHand.get(); hand != nullptr && netRoot != nullptr) {
        // The local offset is read before the parent changes and written back afterwards, so
        // netRoot sits at the same offset from the hand as it had from its old parent.
        const Vector3 local = netRoot->localPosition();
        netRoot->SetParent(hand, false);
        netRoot->SetLocalPosition(local);
    }
    Ragdolled(hitPos, false);
    StartSequence(RespawnCountdown());
}

void gx_BodyPartManager::Ragdolled(Vector3, bool autoDestroy) {
    // Detached with its world pose kept, so the body stays where it fell and no longer follows its
    // former parent.
    transform().SetParent(nullptr, true);
    // A running animator would keep writing bone poses against the physics.
    if (Animator* animator = GetComponent<Animator>()) animator->SetEnabled(false);
    Vector3 velocity = Velocity;
    gx_PlayerAnimations* animation = PlayerAnimation.get();
    // Must be read before the animation script is destroyed further down.
    if (autoDestroy && animation != nullptr) velocity = animation->velocity;
    for (const auto& r : mRigidBody) {
        Rigidbody* rb = r.get();
        if (rb == nullptr) continue;
        // Kinematic mode ends before the velocity is set, since a kinematic body is not driven by
        // its velocity.
        rb->isKinematic = false;
        rb->useGravity = true;
        if (ApplyVelocityToRagdoll) rb->SetVelocity(velocity);
    }
    if (animation != nullptr) Destroy(animation);
    if (autoDestroy) Destroy(&gameObject(), 10.0f);
}

void gx_BodyPartManager::IgnorePlayerCollider() {
    // The pairs are set for the capsule that exists at this moment; a capsule created later needs
    // another call.
    net::NetView* view = net::NetworkClient::Get().FindView(gx_GameManager::Shared().m_view);
    if (view == nullptr) return;  // no local player right now
    CharacterController* capsule = view->GetComponent<CharacterController>();
    if (capsule == nullptr) return;
    for (const Part& part : HitBoxs)
        if (Collider* c = part.m_Collider.get()) Physics::IgnoreCollision(*capsule, *c, true);
}

Sequence gx_BodyPartManager::RespawnCountdown() {
    gx_GameData* data = gx_GameData::Instance();
    const float total = data != nullptr ? data->PlayerRespawnTime : 5.0f;
    // The wait is split so the fade starts at two thirds: with the fallback of 5 seconds, it
    // starts after about 3.33 and the spawn follows at 5.
    co_await WaitForSeconds(total * 2.0f / 3.0f);
    gx_RoomMenu* menu = gx_RoomMenu::Instance();
    gx_UIReferences* hud = gx_UIReferences::Instance();
    if ((menu == nullptr || !menu->isFinish) && hud != nullptr) hud->FinalFade(true, false, 1);
    co_await WaitForSeconds(total / 3.0f);
    if (gx_GameManager* gm = gx_GameManager::Instance()) {
        gm->SpawnPlayer(gm->LocalPlayerTeam);
        if (gm->OurPlayer) Debug::Log(net::NetworkClient::Get().NickName() + " respawned");
    }
    if (GameObject* cam = KillCameraCache.get()) Destroy(cam);
    if (gx_UIReferences* ui = gx_UIReferences::Instance()) ui->OnKillCam(false, "", 0);
    // Comes last because the sequence was started on this very object.
    Destroy(&gameObject());
}

}  // namespace kora
