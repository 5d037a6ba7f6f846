#pragma once
// A weapon model that shows a customization (attachments and camouflage) each time it becomes active. The
// local player's first-person model shows this device's stored choice and announces it to the room once
// ("SyncCustomizer", again for each newcomer); third-person models of other players show what their owner
// announced.
#include <string>

#include "loadout/customizer_models.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_Gun;
namespace net {
class NetView;
}

class gx_CustomizerWeapon : public Component {
  public:
    int WeaponID = 0;
    std::string WeaponName;
    bool ApplyOnStart = true;
    bool isFPWeapon = true;
    CustomizerAttachments Attachments;
    CustomizerCamoRender CamoRender;
    CustomizationIds AttachmentsIds{};
    bool isSync = false;
    Ref<gx_Gun> Gun;

    // This device's stored choice for the weapon.
    void LoadAttachments();
    void ApplyAttachments();
    void ApplyAttachments(const CustomizationIds& customIds);
    void ApplyAttachments(std::string_view line);
    // Resends the announcement to every other client when someone joins.
    void OnNewPlayerEnter();

    // A line announced by the model's owner: shown now and on every later activation.
    void TakeAnnounced(std::string_view line);

    void OnEnable() override;
    void OnDestroy() override;

  private:
    // The view of the weapon's hierarchy root (the player's), or null.
    net::NetView* RootView() const;
    void Announce();
    // Sends the current line to the others through the player's view; false without a view or gun.
    bool SendLine();
    bool announced_ = false;  // a line came from the owner: this device's store no longer applies
    bool subscribed_ = false;
};

}  // namespace kora
