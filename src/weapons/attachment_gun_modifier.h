#pragma once
// On an attachment model: while it shows, it changes the gun it is mounted on (aim position, extra rounds
// per magazine). The extra rounds count once while the attachment shows and are taken back when it hides.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_Gun;

class gx_AttachmentGunModifier : public Component {
  public:
    bool OverrideAimPosition = false;
    Vector3 AimPosition;
    bool OverrdieFireSound = false;
    std::string FireSound;  // clip name
    bool AddBullets = false;
    int ExtraBullets = 0;
    Ref<gx_Gun> m_Gun;

    void OnEnable() override;
    void OnDisable() override;

  private:
    int added_ = 0;  // rounds this attachment added to m_Gun's magazine
};

}  // namespace kora
