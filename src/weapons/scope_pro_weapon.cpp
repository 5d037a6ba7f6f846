#include "weapons/scope_pro_weapon.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/media/screen.h"
#include "platform/ui/gui.h"
#include "weapons/gun.h"
#include "weapons/scope_pro_setup.h"

namespace kora {

namespace {
constexpr float kInvisible = 1.0f / 512;
}  // namespace

KORA_COMPONENT(gx_ScopeProWeapon) {
    d.Field("UIColor", &gx_ScopeProWeapon::UIColor);
}

void gx_ScopeProWeapon::Awake() {
    gx_ManagedBehaviour::Awake();
    m_Gun = Ref<gx_Gun>(GetComponent<gx_Gun>());
    ScopeSetup = Ref<gx_ScopeProSetup>(GetComponentInChildren<gx_ScopeProSetup>(true));
    gx_Gun* gun = m_Gun.get();
    gx_ScopeProSetup* setup = ScopeSetup.get();
    if (gun == nullptr || setup == nullptr) {
        Debug::Log("Scope set up not found on this weapon.");
        return;
    }
    if (Camera* camera = setup->RenderCamera.get()) camera->fieldOfView = gun->AimFog;
    gun->BlockAimFoV = true;
}

void gx_ScopeProWeapon::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    // Put away while aiming: the scope camera must not run again for a frame when the gun is drawn next.
    if (!isAiming) return;
    if (gx_ScopeProSetup* setup = ScopeSetup.get()) setup->OnAim(false);
    isAiming = false;
}

void gx_ScopeProWeapon::OnUpdate() {
    gx_Gun* gun = m_Gun.get();
    gx_ScopeProSetup* setup = ScopeSetup.get();
    if (gun == nullptr || setup == nullptr) return;
    if (gun->isAimed && !isAiming) {
        setup->OnAim(true);
        isAiming = true;
    } else if (!gun->isAimed && isAiming) {
        setup->OnAim(false);
        isAiming = false;
    }
}

void gx_ScopeProWeapon::OnGUI() {
    const gx_Gun* gun = m_Gun.get();
    const gx_ScopeProSetup* setup = ScopeSetup.get();
    if (gun == nullptr || setup == nullptr) return;
    Alpha = Mathf::Lerp(Alpha, gun->isAimed ? 1.0f : 0.0f, Time::deltaTime() * 8);
    // The fade only approaches 0: past what a pixel can show it ends, or the layers would be drawn forever.
    if (!gun->isAimed && Alpha < kInvisible) Alpha = 0;
    if (Alpha <= 0 || setup->VignetteTexture.empty()) return;
    Color tint = UIColor;
    tint.a = Alpha;
    GUI::SetColor(tint);
    const Rect screen(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // Three layers deepen the texture's soft edge.
    for (int i = 0; i < 3; ++i)
        GUI::DrawTexture(screen, setup->VignetteTexture);
    GUI::SetColor(Color::white);
}

}  // namespace kora
