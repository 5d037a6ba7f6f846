/*
 * Fills the kill-camera panel in a single Show call, from the weapon table and from the killer's
 * actor in the match. Each label is optional and skipped when unassigned.
 */
#include "hud/kill_cam_ui.h"

#include <cmath>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "hud/actor_health.h"
#include "match/game_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/string_format.h"
#include "platform/ui/rich_text.h"

namespace kora {

KORA_COMPONENT(gx_KillCamUI) {
    d.Field("KillerNameText", &gx_KillCamUI::KillerNameText);
    d.Field("KillerHealthText", &gx_KillCamUI::KillerHealthText);
    d.Field("GunNameText", &gx_KillCamUI::GunNameText);
    d.Field("GunImage", &gx_KillCamUI::GunImage);
    d.Field("KillCamSpectatingText", &gx_KillCamUI::KillCamSpectatingText);
}

void gx_KillCamUI::Show(const std::string& killer, int gunID) {
    if (const gx_GameData* data = gx_GameData::Instance()) {
        const gx_GunInfo& gun = data->GetWeapon(gunID);
        if (Image* icon = GunImage.get()) icon->sprite = gun.GunIcon;
        if (Text* t = GunNameText.get()) t->text = RichText::Escape(ToUpperInvariant(gun.Name));
    }
    // Only the displayed name is escaped; the actor lookup below needs the raw one.
    const std::string name = RichText::Escape(killer);
    if (Text* t = KillerNameText.get()) t->text = name;
    if (Text* t = KillCamSpectatingText.get())
        t->text = Format("<size=8>{0}:</size>\n{1}", ToUpperInvariant(gx_GameTexts::Spectating), name);
    Text* health = KillerHealthText.get();
    if (health == nullptr) return;
    // Cleared before the lookup, so a killer who has no actor or no ActorHealth leaves the label
    // blank instead of showing the health from an earlier death.
    health->text.clear();
    gx_GameManager* manager = gx_GameManager::Instance();
    const SceneActors* actor = manager != nullptr ? manager->FindActor(std::string_view(killer)) : nullptr;
    const Transform* body = actor != nullptr ? actor->Actor.get() : nullptr;
    if (body == nullptr) return;
    // Rounded down to whole points: 37.8 reads as 37, and a killer with 0.4 left reads as 0.
    if (const ActorHealth* source = body->gameObject().GetComponent<ActorHealth>())
        health->text = Format("HEALTH: {0}", static_cast<int>(std::floor(source->CurrentHealth())));
}

}  // namespace kora
