/*
 * Drives the crosshair's size, opacity and hit marker. Start records the laid-out size and pose.
 * Calls such as OnFire and OnHit set a size or opacity at once, OnAim and OnCrouch merely set
 * flags, and OnUpdate then eases the crosshair toward the size those flags ask for. Change picks
 * the active shape, whose numbers replace the fallback sizes; a static shape is left out of
 * aiming, crouching, firing and easing.
 */
#include "player/crosshair.h"

#include "core/event_handler.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/ui/graphic.h"

namespace kora {

KORA_COMPONENT(gx_UCrosshair) {
    d.Field("ScaleLerp", &gx_UCrosshair::ScaleLerp);
    d.Field("RotationSpeed", &gx_UCrosshair::RotationSpeed);
    d.Field("OnFireScaleRate", &gx_UCrosshair::OnFireScaleRate);
    d.Field("OnCrouchReduce", &gx_UCrosshair::OnCrouchReduce);
    d.Field("Duration", &gx_UCrosshair::Duration);
    d.Field("IncreaseAmount", &gx_UCrosshair::IncreaseAmount);
    d.Field("HitMarkerColor", &gx_UCrosshair::HitMarkerColor);
    d.Field("Crosshairs", &gx_UCrosshair::Crosshairs);
    d.Field("RootContent", &gx_UCrosshair::RootContent);
    d.Field("HitMarkerRoot", &gx_UCrosshair::HitMarkerRoot);
}

gx_UCrosshair* gx_UCrosshair::Instance() {
    return FindMatchInstance<gx_UCrosshair>();
}

void gx_UCrosshair::Start() {
    if (RectTransform* root = RootContent.get()) {
        // OnUpdate returns to this size when the player is not aiming, so it has to be read before
        // anything resizes the root.
        InitSizeDelta = root->sizeDelta;
        InitialPosition = root->transform().localPosition();
        InitialRotation = root->transform().localRotation();
        CrossAlpha = Ref<CanvasGroup>(root->GetComponent<CanvasGroup>());
    }
    if (RectTransform* marker = HitMarkerRoot.get()) {
        defaultHitSize = marker->sizeDelta;
        m_HitAlpha = Ref<CanvasGroup>(marker->GetComponent<CanvasGroup>());
        // Hidden until the first hit; hitDuration starts at 1, so no animation runs before that.
        if (CanvasGroup* alpha = m_HitAlpha.get()) alpha->alpha = 0;
        std::vector<Graphic*> graphics;
        marker->gameObject().GetComponentsInChildren(graphics, true);
        for (Graphic* g : graphics)
            g->color = HitMarkerColor;
    }
}

void gx_UCrosshair::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    gx_EventHandler::OnLocalPlayerDeath().Add(this, [this] {
        // Cleared directly, because OnAim and OnCrouch ignore calls while a static shape is
        // active.
        isAim = false;
        isCrouch = false;
    });
}

void gx_UCrosshair::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_EventHandler::RemoveOwner(this);
}

gx_UCrosshairInfo* gx_UCrosshair::Current() const {
    // Null for an index outside the list, and also for an empty slot; callers then fall back to
    // fixed sizes.
    if (currentCross < 0 || static_cast<size_t>(currentCross) >= Crosshairs.size()) return nullptr;
    return Crosshairs[static_cast<size_t>(currentCross)].get();
}

bool gx_UCrosshair::CurrentIsStatic() const {
    const gx_UCrosshairInfo* info = Current();
    return info != nullptr && info->isStatic;
}

void gx_UCrosshair::Change(int id) {
    // A negative id would index before the list: refused like one past its end. A HUD without shapes keeps
    // the four ids the guns use.
    const int count = Crosshairs.empty() ? 4 : static_cast<int>(Crosshairs.size());
    if (id > count - 1 || id < 0) {
        Debug::LogWarning("the id is more bigger that cross hair list length!");
        return;
    }
    currentCross = id;
    for (size_t i = 0; i < Crosshairs.size(); ++i)
        if (gx_UCrosshairInfo* info = Crosshairs[i].get())
            info->gameObject().SetActive(static_cast<int>(i) == id);
    // Runs after currentCross is set, since it takes the size from the new shape.
    Reset();
}

void gx_UCrosshair::Reset() {
    RectTransform* root = RootContent.get();
    if (root == nullptr) return;
    // For a static shape this size stays; for others OnUpdate goes on to ease it toward its own
    // target.
    if (const gx_UCrosshairInfo* info = Current())
        root->sizeDelta = Vector2(info->NormalScaleAmount, info->NormalScaleAmount);
    root->transform().SetLocalPosition(InitialPosition);
    root->transform().SetLocalRotation(InitialRotation);
}

void gx_UCrosshair::Show(bool show) {
    // A blocked call leaves Shown unchanged too.
    if (Block) return;
    Shown = show;
    if (RectTransform* root = RootContent.get()) root->gameObject().SetActive(show);
}

void gx_UCrosshair::OnAim(bool aim) {
    if (!CurrentIsStatic()) isAim = aim;
}

void gx_UCrosshair::OnCrouch(bool crouch) {
    if (!CurrentIsStatic()) isCrouch = crouch;
}

void gx_UCrosshair::OnFire() {
    // lastTimeFire holds the earliest time of the next widening: at a rate of 0.1, a shot at 10.00
    // sets it to 10.10 and one at 10.05 is ignored.
    if (CurrentIsStatic() || Time::time() < lastTimeFire) return;
    ++Widenings;
    if (RectTransform* root = RootContent.get()) {
        const gx_UCrosshairInfo* info = Current();
        float size = info != nullptr ? info->OnFireScaleAmount : 75;
        // With the fallback size of 75 and a reduction of 8, a crouched shot widens to 67.
        if (isCrouch) size -= OnCrouchReduce;
        root->sizeDelta = Vector2(size, size);
    }
    lastTimeFire = Time::time() + OnFireScaleRate;
}

void gx_UCrosshair::OnHit() {
    ++Hits;
    // Restarts the animation from full size and opacity, even if an earlier marker is still
    // fading.
    hitDuration = 0;
    if (RectTransform* marker = HitMarkerRoot.get()) marker->sizeDelta = defaultHitSize;
    if (CanvasGroup* alpha = m_HitAlpha.get()) alpha->alpha = 1;
}

void gx_UCrosshair::StepHitMarker(float dt) {
    if (hitDuration >= 1) return;
    // The blend starts from the current value with a growing weight, so the change speeds up. With
    // Duration 1 and steps of 0.1, the weights are 0, 0.1 and 0.2, which takes the opacity from 1
    // to 1, 0.9 and 0.72.
    if (RectTransform* marker = HitMarkerRoot.get())
        marker->sizeDelta =
            Vector2::Lerp(marker->sizeDelta, Vector2(IncreaseAmount, IncreaseAmount), hitDuration);
    if (CanvasGroup* alpha = m_HitAlpha.get()) alpha->alpha = Mathf::Lerp(alpha->alpha, 0, hitDuration);
    hitDuration += Duration > 0 ? dt / Duration : 1;
}

void gx_UCrosshair::OnUpdate() {
    // The HUD feedback runs on unscaled time: a paused or slowed game still settles it.
    const float dt = Time::unscaledDeltaTime();
    // Runs before the static check, so hits are marked for static shapes as well.
    StepHitMarker(dt);
    if (CurrentIsStatic()) return;
    if (RectTransform* root = RootContent.get()) {
        const gx_UCrosshairInfo* info = Current();
        const float aimSize = info != nullptr ? info->OnAimScaleAmount : 35;
        Vector2 target = isAim ? Vector2(aimSize, aimSize) : InitSizeDelta;
        // Crouching is subtracted from either target: aiming at the fallback 35 with a reduction
        // of 8 gives 27.
        if (isCrouch) target -= Vector2(OnCrouchReduce, OnCrouchReduce);
        // At a frame time of 0.02 and a ScaleLerp of 5, a tenth of the remaining difference is
        // closed.
        root->sizeDelta = Vector2::Lerp(root->sizeDelta, target, dt * ScaleLerp);
    }
    if (CanvasGroup* alpha = CrossAlpha.get())
        alpha->alpha = Mathf::Lerp(alpha->alpha, isAim ? 0.0f : 1.0f, Time::deltaTime() * 8);
}

}  // namespace kora
