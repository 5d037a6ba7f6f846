#pragma once
// The thrown marker of a kit drop: after its delay it calls the drop in where it lies and disappears.
#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/sequence.h"

namespace kora {

class gx_DropCaller : public Component {
  public:
    TemplateRef DestroyEffect;
    int KitID = 0;

    void SetUp(int kitToCall, float delay);

  private:
    Sequence Call(float delay);
};

}  // namespace kora
