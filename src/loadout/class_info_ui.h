#pragma once
// One entry of the class-editing screen's weapon list; its button puts the weapon into the open slot.
#include "loadout/class_info.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_ClassInfoUI : public Component {
  public:
    Ref<Image> Icon;
    Ref<Text> NameText;
    int ID = 0;
    Ref<GameObject> LevelLock;
    int ClassId = 0;  // the slot the entry was built for
    int ListID = 0;   // index of the entry in the class list

    void GetInfo(const ClassInfo& info, int slot, int lID);
    // Bound to the entry's button.
    void ChangeSlot();
};

}  // namespace kora
