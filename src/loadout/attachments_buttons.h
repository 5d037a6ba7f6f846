#pragma once
// The preview's five category buttons: shown only while the preview is separated, turned towards the camera,
// and the one under the pointer kept as the active one.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class Camera;
class gx_AttachButton;
class gx_Customizer;

class gx_AttachmentsButtons : public Component {
  public:
    Ref<gx_AttachButton> ActiveButton;
    Ref<gx_AttachButton> Barrel, Optics, Feeder, Cylinder, CamoButton;
    Ref<gx_Customizer> cacheCustomizer;

    void Init(gx_Customizer* customizer);
    // Shows or hides the five buttons.
    void Active(bool open);
    void FaceCamera(const Camera& camera);
    // A ray from the camera through the pointer, up to 1000 units: a category button other than the active
    // one becomes active, nothing clears it, anything else leaves it.
    void Hover(const Camera& camera);
    // Button of category k (0 suppressor ... 4 camouflage), or null.
    gx_AttachButton* ButtonOf(int k) const;
};

}  // namespace kora
