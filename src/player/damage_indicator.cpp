/*
 * Turns the position of an attack into an arrow on the screen. AttackFrom stores the position and
 * restarts the countdown; OnUpdate then works out the angle anew while the countdown runs, so the
 * arrow stays right as the player moves or turns.
 */
#include "player/damage_indicator.h"

#include "match/game_manager.h"
#include "match/player_ui_bank.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/media/camera.h"

namespace kora {

KORA_COMPONENT(gx_DamageIndicator) {
    d.Field("FadeTime", &gx_DamageIndicator::FadeTime);
    d.Field("target", &gx_DamageIndicator::target);
}

void gx_DamageIndicator::Start() {
    if (target.get() == nullptr) target = Ref<Transform>(&transform());
    if (IndicatorImage.get() == nullptr)
        if (gx_PlayerUIBank* bank = gx_PlayerUIBank::Instance()) IndicatorImage = bank->DamageIndicator;
    if (CanvasGroup* arrow = IndicatorImage.get()) {
        IndicatorPivot = Ref<Transform>(arrow->transform().parent());
        arrow->alpha = 0;
    }
    // The resting angles supply x and y later on; only z is replaced by the arrow's direction.
    if (Transform* pivot = IndicatorPivot.get()) eulerAngle = pivot->localEulerAngles();
}

void gx_DamageIndicator::AttackFrom(Vector3 dir) {
    // A zero vector counts as no known origin and leaves an arrow already showing as it is.
    if (dir == Vector3::zero) return;
    // Serves both as the seconds left and as the opacity written to the arrow.
    alpha = 3.0f;
    attackDirection = dir;
}

void gx_DamageIndicator::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    if (CanvasGroup* arrow = IndicatorImage.get()) arrow->alpha = 0;
}

void gx_DamageIndicator::OnUpdate() {
    if (alpha <= 0) return;
    alpha -= Time::deltaTime();
    const Transform* body = target.get() != nullptr ? target.get() : &transform();
    rhs = attackDirection - body->position();
    // Height is dropped from both vectors, so an attacker above or below does not tilt the angle.
    rhs.y = 0;
    rhs = rhs.normalized();
    const gx_GameManager* gm = gx_GameManager::Instance();
    const Camera* camera = gm != nullptr ? gm->CameraRendered() : nullptr;
    forward = camera != nullptr ? camera->transform().forward() : transform().forward();
    forward.y = 0;
    forward = forward.normalized();
    // The signed horizontal angle: an attacker 45 degrees to the right turns the arrow 45 degrees.
    rotationOffset = Vector3::SignedAngle(forward, rhs, Vector3::up);
    if (CanvasGroup* arrow = IndicatorImage.get()) arrow->alpha = alpha;
    // Negated because a positive z rotation turns counterclockwise on screen: an attacker 45
    // degrees to the right needs -45.
    if (Transform* pivot = IndicatorPivot.get())
        pivot->SetLocalEulerAngles(Vector3(eulerAngle.x, eulerAngle.y, -rotationOffset));
}

}  // namespace kora
