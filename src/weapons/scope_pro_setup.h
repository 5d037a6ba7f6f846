#pragma once
// On the scope model of a render-texture scope: owns the scope camera (which draws into a named render target
// shown by the scope glass) and drives the centre of the vignette on that camera, so the dark ring lags
// behind fast turns and recentres when the view settles.
#include <string>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/media/camera.h"
#include "platform/media/vignette.h"

namespace kora {

class gx_ScopeProSetup : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_ScopeProSetup)

    // Authoring values that place the scope picture; not applied at run time.
    float ScopeScale = 1.0f;
    float ScopeAperture = 1.0f;
    bool useDepthMovement = true;
    float ScopeDepthMovementAmount = 0.9f;
    float ScopeDepthMovementSmooth = 7.0f;
    Ref<Transform> ScopeQuad;
    Ref<Vignette> ScopeEffect;
    Ref<Camera> RenderCamera;
    Ref<Camera> PlayerCamera;
    std::string VignetteTexture;  // drawn full screen while aiming
    std::string ScopeRTMaterial;  // the glass material that shows the render target (authoring)
    Ref<GameObject> NormalScopeMesh;
    Ref<GameObject> RTScopeMesh;
    float horizontal = 0;
    float vertical = 0;

    // Switches the scope camera on or off, and with it the glass that shows its picture.
    void OnAim(bool isAiming);

    void Start() override;
    void OnUpdate() override;

  private:
    void ShowGlass(bool renderTexture);
};

}  // namespace kora
