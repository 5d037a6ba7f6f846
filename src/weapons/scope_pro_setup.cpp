/*
 * Swaps the scope between plain glass and a live picture, and shifts the vignette against the
 * player's look input. Start leaves the plain glass showing and the scope camera off until OnAim
 * turns both over together. OnUpdate runs whether or not the scope is aimed, easing the stored
 * offsets toward the current input and writing them to the effect.
 */
#include "weapons/scope_pro_setup.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/media/input.h"
#include "player/touch_pad.h"

namespace kora {

namespace {
// The look pad reports pixels per frame; the pointer axes count 0.1 per pixel.
constexpr float kPadAxisPerPixel = 0.1f;
}  // namespace

KORA_COMPONENT(gx_ScopeProSetup) {
    d.Field("ScopeScale", &gx_ScopeProSetup::ScopeScale);
    d.Field("ScopeAperture", &gx_ScopeProSetup::ScopeAperture);
    d.Field("useDepthMovement", &gx_ScopeProSetup::useDepthMovement);
    d.Field("ScopeDepthMovementAmount", &gx_ScopeProSetup::ScopeDepthMovementAmount);
    d.Field("ScopeDepthMovementSmooth", &gx_ScopeProSetup::ScopeDepthMovementSmooth);
    d.Field("ScopeQuad", &gx_ScopeProSetup::ScopeQuad);
    d.Field("ScopeEffect", &gx_ScopeProSetup::ScopeEffect);
    d.Field("RenderCamera", &gx_ScopeProSetup::RenderCamera);
    d.Field("PlayerCamera", &gx_ScopeProSetup::PlayerCamera);
    d.Field("VignetteTexture", &gx_ScopeProSetup::VignetteTexture);
    d.Field("ScopeRTMaterial", &gx_ScopeProSetup::ScopeRTMaterial);
    d.Field("NormalScopeMesh", &gx_ScopeProSetup::NormalScopeMesh);
    d.Field("RTScopeMesh", &gx_ScopeProSetup::RTScopeMesh);
}

void gx_ScopeProSetup::Start() {
    ShowGlass(false);
    if (Camera* camera = RenderCamera.get()) camera->gameObject().SetActive(false);
}

void gx_ScopeProSetup::OnAim(bool isAiming) {
    if (Camera* camera = RenderCamera.get()) camera->gameObject().SetActive(isAiming);
    // The render-texture glass would show a stale picture while its camera is off.
    ShowGlass(isAiming);
}

void gx_ScopeProSetup::OnUpdate() {
    Vignette* effect = ScopeEffect.get();
    if (effect == nullptr || !useDepthMovement) return;
    float lookX = Input::GetAxis("Mouse X");
    float lookY = Input::GetAxis("Mouse Y");
    // On a touch screen the look finger turns the view.
    if (gx_TouchPad* pad = gx_TouchPad::Instance()) {
        // Must come before Horizontal and Vertical are read. The pad's share is added to the mouse
        // axes, not put in their place: 5 pixels add 0.5.
        pad->GetInput(0);  // picks this frame's look finger
        lookX += pad->Horizontal * kPadAxisPerPixel;
        lookY += pad->Vertical * kPadAxisPerPixel;
    }
    const float t = Time::deltaTime() * ScopeDepthMovementSmooth;
    // The target is the negated look input, so the ring moves against the turn. With an amount of
    // 0.9, an input of 0.2 aims for -0.18; at smoothing 7 and a 0.02 second frame, the offset
    // covers 14 percent of the remaining gap.
    horizontal = Mathf::Lerp(horizontal, -(lookX * ScopeDepthMovementAmount), t);
    vertical = Mathf::Lerp(vertical, -(lookY * ScopeDepthMovementAmount), t);
    // 0.5 is the middle of the picture, so zero offsets centre the ring and -0.18 puts it at 0.32.
    effect->center = Vector2(horizontal + 0.5f, vertical + 0.5f);
}

// Exactly one of the two meshes is active when both are assigned; a missing one is skipped.
void gx_ScopeProSetup::ShowGlass(bool renderTexture) {
    if (GameObject* normal = NormalScopeMesh.get()) normal->SetActive(!renderTexture);
    if (GameObject* rt = RTScopeMesh.get()) rt->SetActive(renderTexture);
}

}  // namespace kora
