/*
 * Draws a name, and optionally a health bar, at a world anchor projected through the camera being
 * rendered. OnUpdate measures the distance to that camera, and OnGUI uses it to choose between the
 * full tag and a lone icon. SetName keeps an escaped copy ready, so the GUI pass does no text
 * conversion.
 */
#include "player/draw_name.h"

#include "core/game_data.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/media/camera.h"
#include "platform/media/screen.h"
#include "platform/ui/gui.h"
#include "platform/ui/rich_text.h"
#include "player/player_damage_manager.h"

namespace kora {

KORA_COMPONENT(gx_DrawName) {
    d.Field("isBot", &gx_DrawName::isBot);
    d.Field("LargeIconSize", &gx_DrawName::LargeIconSize);
    d.Field("HealthBarHeight", &gx_DrawName::HealthBarHeight);
    d.Field("HealthBackColor", &gx_DrawName::HealthBackColor);
    d.Field("HealthBarColor", &gx_DrawName::HealthBarColor);
    d.Field("m_HideDistance", &gx_DrawName::m_HideDistance);
    d.Field("m_HideTexture", &gx_DrawName::m_HideTexture);
    d.Field("TalkingIcon", &gx_DrawName::TalkingIcon);
    d.Field("BarTexture", &gx_DrawName::BarTexture);
    d.Field("m_Target", &gx_DrawName::m_Target);
}

void gx_DrawName::Awake() {
    gx_ManagedBehaviour::Awake();
    // A bot does not look the manager up; unless one is assigned, its bar is drawn full at 100.
    if (!isBot && !DamagerManager)
        DamagerManager = transform().root().gameObject().GetComponent<gx_PlayerDamageManager>();
    if (const gx_GameData* data = gx_GameData::Instance()) ShowHealthBar = data->ShowTeamMateHealthBar;
    if (!m_Target) m_Target = Ref<Transform>(&transform());
}

void gx_DrawName::SetName(const std::string& name) {
    // The same name arrives again and again, so the escaping is done only on a change.
    if (name == name_) return;
    name_ = name;
    escaped_ = RichText::Escape(name);
}

void gx_DrawName::OnUpdate() {
    const gx_GameManager* gm = gx_GameManager::Instance();
    const Camera* cam = gm != nullptr ? gm->CameraRendered() : nullptr;
    if (cam != nullptr) m_dist = Vector3::Distance(transform().position(), cam->transform().position());
}

void gx_DrawName::OnGUI() {
    const gx_GameManager* gm = gx_GameManager::Instance();
    const Camera* cam = gm != nullptr ? gm->CameraRendered() : nullptr;
    const Transform* anchor = m_Target.get();
    if (cam == nullptr || isFinish || anchor == nullptr) return;
    const Vector3 p = cam->WorldToScreenPoint(anchor->position());
    if (p.z <= 0) return;  // behind the camera
    // Screen points count y from the bottom, GUI rectangles from the top.
    const float x = p.x, y = static_cast<float>(Screen::height()) - p.y;
    if (m_dist >= m_HideDistance) {
        if (!m_HideTexture.empty())
            GUI::DrawTexture(Rect(x - LargeIconSize / 2, y - LargeIconSize / 2, LargeIconSize, LargeIconSize),
                             m_HideTexture);
        return;
    }
    // The gap from the point to the label's lower edge: 15 clears the default bar height of 10 and
    // leaves 5 between them.
    const float above = ShowHealthBar ? 15.0f : 10.0f;
    GUI::Label(Rect(x - 75, y - above - 20, 150, 20), escaped_, m_Skin);
    if (!ShowHealthBar || BarTexture.empty()) return;
    const gx_PlayerDamageManager* health = DamagerManager.get();
    const float max = isBot || health == nullptr ? 100.0f : health->maxHealth;
    const float now = health != nullptr ? health->health : 100.0f;
    const Color before = GUI::color();
    GUI::SetColor(HealthBackColor);
    // The bar is one pixel wide per health point. With a maximum of 100 and health at 40, the back
    // spans x - 50 to x + 50 and the front x - 50 to x - 10.
    GUI::DrawTexture(Rect(x - max / 2, y - HealthBarHeight, max, HealthBarHeight), BarTexture);
    GUI::SetColor(HealthBarColor);
    GUI::DrawTexture(Rect(x - max / 2, y - HealthBarHeight, Mathf::Clamp(now, 0.0f, max), HealthBarHeight),
                     BarTexture);
    GUI::SetColor(before);
}

}  // namespace kora
