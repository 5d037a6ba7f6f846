#pragma once
// One line of the kill feed on screen: shown 10 s, then faded out by the frame time and destroyed.
#include "hud/kill_feed_line.h"
#include "platform/engine/component.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class gx_KillFeedUI : public Component {
  public:
    static constexpr float ShowTime = 10.0f;

    Ref<Text> KillerText;
    Ref<Text> KilledText;
    Ref<Text> WeaponText;
    Ref<Image> KillTypeImage;  // the head-shot icon
    Ref<CanvasGroup> Alpha;

    void Init(const KillFeed& line);
};

}  // namespace kora
