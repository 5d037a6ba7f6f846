#pragma once
// The touch weapon switch: the next and previous buttons cycle the local player's slots, and the preview
// image shows the icon of the weapon they lead to. It takes the gun manager of each new local player object.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/ui/image.h"

namespace kora {

class gx_GunManager;

class gx_WeaponMobileSwitcher : public Component {
  public:
    static constexpr float kPreviewDelay = 1.0f;

    Ref<Image> PreviewImage;
    Ref<gx_GunManager> GunManager;

    // Bound to the buttons: next when `forwa`, else previous. Works also during a running switch.
    void ChangeWeapon(bool forwa);
    void TakeFirst();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void ShowIcon(int gunID);
    Sequence TakeFirstLater();
};

}  // namespace kora
