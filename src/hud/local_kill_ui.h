#pragma once
// The panel that tells the killer whom they killed and what it earned: the single reused panel of the
// `Individual` display, or one entry of the `Multiple` display.
#include "core/local_kill_info.h"
#include "platform/engine/component.h"
#include "platform/media/animator.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace kora {

class gx_KillFeed;

class gx_LocalKillUI : public Component {
  public:
    static constexpr float MultipleShowTime = 7.0f;

    Ref<Text> NameText;
    Ref<Text> ValueText;
    Ref<Text> ExtraText;
    Ref<Animator> CircleAnim;  // optional
    Ref<Animator> Anim;
    Ref<CanvasGroup> Alpha;
    Ref<gx_KillFeed> KillFeed;

    void InitIndividual(const LocalKillInfo& info);
    void InitMultiple(const LocalKillInfo& info, bool headShot);

  private:
    Sequence IndividualTimes(float showTime);
};

}  // namespace kora
