#pragma once
// On a scoped gun: while aimed (and not reloading) the HUD's scope picture fades in, the parts of the
// first-person weapon that would block the view hide, and the distance to what the view centre points at
// shows. When the aim ends the picture fades out, the parts come back and the model is put at its aim
// position once.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class gx_Gun;

class gx_SniperScope : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_SniperScope)

    std::string Scope;  // the scope picture (sprite)
    std::vector<Ref<GameObject>> OnScopeDisable;
    bool ShowDistance = true;
    float FadeSpeed = 12;
    Ref<gx_Gun> m_gun;
    float m_alpha = 0;
    Vector3 m_point;
    float m_dist = 0;
    Ref<Image> ScopeImage;
    Ref<CanvasGroup> Alpha;
    Ref<Text> DistanceText;
    bool returnedAim = false;

    void Awake() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    void Range();
    int shownMetres_ = -1;  // the readout's last whole number, so the text is rebuilt only when it changes
};

}  // namespace kora
