#pragma once
// The kill-camera panel's killer, weapon and health labels, filled when the panel opens.
#include <string>

#include "match/kill_cam_panel_view.h"
#include "platform/engine/component.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class gx_KillCamUI : public Component, public KillCamPanelView {
  public:
    Ref<Text> KillerNameText;
    Ref<Text> KillerHealthText;
    Ref<Text> GunNameText;
    Ref<Image> GunImage;
    Ref<Text> KillCamSpectatingText;

    void Show(const std::string& killer, int gunID) override;
};

}  // namespace kora
