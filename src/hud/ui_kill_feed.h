#pragma once
// The in-match HUD's kill-feed entry points: feed lines made from `KillfeedTemplate` under `KillfeedPanel`
// (newest on top) and the local kill display in either mode. It sits on the HUD object beside the HUD's
// references.
#include "core/local_kill_info.h"
#include "hud/kill_feed.h"
#include "hud/kill_feed_line.h"
#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"

namespace kora {

class gx_LocalKillUI;
class gx_KillCamUI;

class gx_UIKillFeed : public Component {
  public:
    static gx_UIKillFeed* Instance();

    TemplateRef KillfeedTemplate;
    Ref<Transform> KillfeedPanel;
    TemplateRef LocalKillTemplate;
    Ref<Transform> LocalKillPanel;
    Ref<gx_LocalKillUI> LocalKillIndividual;
    Ref<gx_KillCamUI> KillCamUI;

    void SetKillFeed(const KillFeed& line);
    void SetLocalKillFeed(const LocalKillInfo& info, gx_KillFeed::LocalKillDisplay mode);

  private:
    void NewMultipleEntry(const LocalKillInfo& info, bool headShot);
    bool warnedFeed_ = false;
    bool warnedLocal_ = false;
};

}  // namespace kora
