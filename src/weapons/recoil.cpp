#include "weapons/recoil.h"

#include <algorithm>

#include "platform/engine/component_registry.h"
#include "platform/engine/runtime.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"

namespace kora {

KORA_COMPONENT(gx_Recoil) {
    d.Field("MaxRecoil", &gx_Recoil::MaxRecoil);
    d.Field("RecoilSpeed", &gx_Recoil::RecoilSpeed);
}

void gx_Recoil::Start() {
    // A pivot of our own under the parent takes this object's place, so the kick turns it while this object
    // keeps whatever the look or sway does to it.
    Transform& self = transform();
    GameObject* pivot = Runtime::Get().CreateGameObject("Recoil");
    pivot->transform().SetParent(self.parent(), false);
    pivot->transform().SetLocalPosition(self.localPosition());
    pivot->transform().SetLocalRotation(self.localRotation());
    self.SetParent(&pivot->transform(), false);
    self.SetLocalPosition(Vector3());
    self.SetLocalRotation(Quaternion::identity);
    Pivot = &pivot->transform();
    RecoilRot = pivot->transform().localEulerAngles();
    if (!GunManager) GunManager = transform().root().gameObject().GetComponentInChildren<gx_GunManager>(true);
}

void gx_Recoil::SetRecoil(float amount, float speed) {
    Recoil = std::clamp(Recoil + amount, 0.0f, MaxRecoil);
    RecoilSpeed = speed;
}

void gx_Recoil::OnUpdate() {
    Transform* pivot = Pivot.get();
    gx_GunManager* manager = GunManager.get();
    gx_Gun* gun = manager != nullptr ? manager->GetCurrentWeapon() : nullptr;
    if (pivot == nullptr || gun == nullptr) return;
    const float t = Time::deltaTime() * RecoilSpeed;
    if (gun->isFiring) {
        pivot->SetLocalRotation(
            Quaternion::Slerp(pivot->localRotation(), Quaternion::Euler(-Recoil, 0, 0), t));
    } else {
        pivot->SetLocalRotation(Quaternion::Slerp(pivot->localRotation(), Quaternion::Euler(RecoilRot), t));
        // Up is a negative pitch: the kick left is the signed angle, negated, never below zero.
        Recoil = std::clamp(-Mathf::DeltaAngle(0, pivot->localEulerAngles().x), 0.0f, MaxRecoil);
    }
}

}  // namespace kora
