#pragma once
// The kill-streak notice on screen: icon and title, shown and hidden through its animator's "show" flag.
#include <string>

#include "platform/engine/component.h"
#include "platform/media/animator.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class gx_KillNotifier : public Component {
  public:
    Ref<Animator> Anim;
    Ref<Image> KillLogo;
    Ref<Text> KillText;

    void NewKill(const std::string& logo, const std::string& text);
    void Hide();
};

}  // namespace kora
