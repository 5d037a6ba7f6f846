#pragma once
// The floating name tag over a player body: the owner's nick name (escaped, so a name never turns into rich
// text), an optional health bar, and only a small icon beyond the hide distance. The player sync enables it
// for teammates (and for everyone while spectating) and names it every second.
#include <string>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/ui/gui_style.h"

namespace kora {

class gx_PlayerDamageManager;

class gx_DrawName : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_DrawName)

    bool isBot = false;
    float LargeIconSize = 15;
    float HealthBarHeight = 10;
    Color HealthBackColor = Color(0, 0, 0, 0.5f);
    Color HealthBarColor = Color(0, 1, 0, 0.9f);
    GUIStyle m_Skin;
    float m_HideDistance = 50;
    std::string m_HideTexture;
    std::string TalkingIcon;
    std::string BarTexture;
    Ref<Transform> m_Target;  // the anchor over the head
    float m_dist = 0;
    Ref<gx_PlayerDamageManager> DamagerManager;
    bool ShowHealthBar = false;
    bool isFinish = false;

    // The name as given and as drawn (escaped).
    const std::string& m_PlayerName() const { return name_; }
    const std::string& DrawnName() const { return escaped_; }
    void SetName(const std::string& name);
    void OnGameFinish() { isFinish = true; }

    void Awake() override;
    void OnUpdate() override;
    void OnGUI() override;

  private:
    std::string name_, escaped_;
};

}  // namespace kora
