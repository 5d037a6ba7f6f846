/*
 * Plays camera shakes and applies the effect switches. While enabled, it listens to two events: a
 * shake request is merely stored by OnShake and then played frame by frame in Update, while an
 * effect change is written straight to the post-processing components. Awake records the rest pose
 * that ends each shake, finds both components and loads the stored switches.
 */
#include "player/camera_shaker.h"

#include <cmath>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "core/properties_keys.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/media/post_processing.h"

namespace kora {

namespace {

bool StoredSwitch(std::string_view key) {
    return PropertiesKeys::GetBoolPrefs(PropertiesKeys::GetUniqueKey(key), true);
}

}  // namespace

KORA_COMPONENT(gx_CameraShaker) {}

void gx_CameraShaker::Awake() {
    Transform& t = transform();
    // The pose at this moment becomes the rest pose, so the camera must not be displaced yet.
    OrigiPosition = t.localPosition();
    DefaultCamRot = t.localRotation();
    PostEffect = GetComponent<PostProcessing>();
    Transform* first = t.childCount() > 0 ? t.GetChild(0) : nullptr;
    SecondPostEffect = first != nullptr ? first->gameObject().GetComponent<PostProcessing>() : nullptr;
    // Needs both references set above; a null one is skipped.
    LoadEffectsStoreData();
}

void gx_CameraShaker::OnEnable() {
    gx_EventHandler::OnLocalPlayerShake().Add(
        this, [this](const float& amount, const float& duration, const float& intense, const bool& aim) {
            OnShake(amount, duration, intense, aim);
        });
    gx_EventHandler::OnEffectChange().Add(
        this, [this](const bool& chrab, const bool& anti, const bool& bloom, const bool& ssao,
                     const bool& blur) { OnPostEffect(chrab, anti, bloom, ssao, blur); });
}

void gx_CameraShaker::OnDisable() {
    gx_EventHandler::OnLocalPlayerShake().RemoveOwner(this);
    gx_EventHandler::OnEffectChange().RemoveOwner(this);
}

void gx_CameraShaker::OnShake(float /*amount*/, float duration, float intense, bool aim) {
    // With a NaN or infinite duration the end test in Update would never succeed, and a non-finite
    // intensity would spoil the camera's pose.
    if (!std::isfinite(duration) || !std::isfinite(intense)) return;
    // A new request replaces the one in progress from the current pose: no snap back first.
    shaking_ = true;
    elapsed_ = 0;
    duration_ = duration;
    intense_ = intense;
    aim_ = aim;
}

void gx_CameraShaker::Update() {
    if (!shaking_) return;
    Transform& t = transform();
    // Tested before the step, so the rest pose is restored exactly on the frame after the time
    // runs out. A duration of zero or less ends here on the first frame, without any jitter.
    if (elapsed_ >= duration_) {
        t.SetLocalPosition(OrigiPosition);
        t.SetLocalRotation(DefaultCamRot);
        shaking_ = false;
        return;
    }
    const float dt = Time::deltaTime();
    elapsed_ += dt;
    // For a duration of 0.4, p is 0.75 at 0.3 seconds and the damper is still 1; at 0.35 seconds p
    // is 0.875, 4 * p - 3 is 0.5 and the damper is 0.5.
    const float p = duration_ > 0 ? elapsed_ / duration_ : 1;
    // Full strength for three quarters of the time, then a linear fade to nothing.
    const float damper = 1 - Mathf::Clamp(4 * p - 3, 0.0f, 1.0f);
    // Doubling a draw from 0 to 1 and subtracting 1 gives a jitter to both sides of zero.
    const float jx = (2 * random_.value() - 1) * intense_ * damper;
    const float jy = (2 * random_.value() - 1) * intense_ * damper;
    // Aiming weakens the shake: a jitter of 0.1 moves the target by 0.3 units and 4 degrees from
    // the hip, but by 0.1 units and 2.5 degrees while aiming.
    const float kp = aim_ ? 1.0f : 3.0f;
    const float ka = aim_ ? 25.0f : 40.0f;
    targetPosition_ = Vector3(jx * kp, jy * kp, OrigiPosition.z);
    targetAngles_ = Vector3(jx * ka, jy * ka, DefaultCamRot.eulerAngles().z);
    // The camera eases toward the target instead of jumping to it: at a frame time of 0.02 it
    // covers 34 percent of the remaining distance and 24 percent of the rotation.
    t.SetLocalPosition(Vector3::Lerp(t.localPosition(), targetPosition_, dt * 17));
    t.SetLocalRotation(Quaternion::Slerp(t.localRotation(), Quaternion::Euler(targetAngles_), dt * 12));
}

void gx_CameraShaker::LoadEffectsStoreData() {
    if (PostProcessing* player = PostEffect.get())
        player->ambientOcclusion = StoredSwitch(PropertiesKeys::AmbientOcclusionSwitch);
    if (PostProcessing* weapon = SecondPostEffect.get()) {
        const gx_GameData* data = gx_GameData::Instance();
        const bool blurDefault = data != nullptr ? data->DefaultSettings.DefaultMotionBlur : true;
        weapon->motionBlur = PropertiesKeys::GetBoolPrefs(PropertiesKeys::MotionBlur, blurDefault);
        weapon->chromaticAberration = StoredSwitch(PropertiesKeys::ChromaticAberrationSwitch);
        weapon->antialiasing = StoredSwitch(PropertiesKeys::AntialiasingSwitch);
        weapon->bloom = StoredSwitch(PropertiesKeys::BloomSwitch);
    }
}

// Splits the switches between the two cameras as LoadEffectsStoreData does, but takes the values
// from the event and stores nothing.
void gx_CameraShaker::OnPostEffect(bool chrab, bool anti, bool bloom, bool ssao, bool motionBlur) {
    if (PostProcessing* player = PostEffect.get()) player->ambientOcclusion = ssao;
    if (PostProcessing* weapon = SecondPostEffect.get()) {
        weapon->motionBlur = motionBlur;
        weapon->chromaticAberration = chrab;
        weapon->antialiasing = anti;
        weapon->bloom = bloom;
    }
}

}  // namespace kora
