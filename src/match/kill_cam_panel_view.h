#pragma once
// What the kill-camera panel shows when it opens (the killer and the weapon); the HUD implements it on the
// panel's object, so the match HUD opens it without depending on the HUD folder.
#include <string>

namespace kora {

class KillCamPanelView {
  public:
    virtual ~KillCamPanelView() = default;
    virtual void Show(const std::string& killer, int gunID) = 0;
};

}  // namespace kora
