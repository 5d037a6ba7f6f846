#pragma once
// The HUD strip of the four weapon slots: each slot shows its weapon's icon, the selection backing slides to
// the drawn slot on a switch, and the strip fades in for the switch and out again 2.5 s later.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/sequence.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace kora {

class gx_Gun;

class gx_WeaponLoadoutUI : public Component {
  public:
    static gx_WeaponLoadoutUI* Instance();

    Ref<RectTransform> BackRect;                  // the selection backing
    std::vector<Ref<RectTransform>> SlotsGroups;  // one rectangle per slot
    std::vector<Ref<Image>> IconsImg;             // the first image under each group, found on creation
    Ref<CanvasGroup> Alpha;                       // on the strip, which is hidden while faded out
    int current = 0;

    void SetInitLoadout(const std::vector<Ref<gx_Gun>>& guns);
    void ReplaceSlot(int slot, gx_Gun* newGun);
    void ChangeWeapon(int nextSlot);

    void Awake() override;

  private:
    Image* Icon(int slot) const;
    void ShowStrip(bool show);
    Sequence Move(int from, int to);
    SequenceHandle move_{};
};

}  // namespace kora
