/*
 * Registers the HUD bank's widget references under their string names, finds the bank of the
 * current match and repaints the ammunition labels. UpdateWeaponState is a plain push: the caller
 * passes the current counts, both labels are rewritten from them, and nothing is remembered
 * between calls. Either label may be missing, and the other is still updated.
 */
#include "match/player_ui_bank.h"

#include "match/match_instance.h"
#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_PlayerUIBank) {
    d.Field("HealthText", &gx_PlayerUIBank::HealthText);
    d.Field("HealthBar", &gx_PlayerUIBank::HealthBar);
    d.Field("DamageAlpha", &gx_PlayerUIBank::DamageAlpha);
    d.Field("AmmoText", &gx_PlayerUIBank::AmmoText);
    d.Field("ClipText", &gx_PlayerUIBank::ClipText);
    d.Field("AmmoColorLow", &gx_PlayerUIBank::AmmoColorLow);
    d.Field("AmmoColorHigh", &gx_PlayerUIBank::AmmoColorHigh);
    d.Field("PlayerStateIcon", &gx_PlayerUIBank::PlayerStateIcon);
    d.Field("DamageIndicator", &gx_PlayerUIBank::DamageIndicator);
    d.Field("KillZoneUI", &gx_PlayerUIBank::KillZoneUI);
    d.Field("SniperScope", &gx_PlayerUIBank::SniperScope);
    d.Field("PlayerUICanvas", &gx_PlayerUIBank::PlayerUICanvas);
    d.Field("TwoTeamsScoreboard", &gx_PlayerUIBank::TwoTeamsScoreboard);
    d.Field("FFAScoreboard", &gx_PlayerUIBank::FFAScoreboard);
    d.Field("PickUpUI", &gx_PlayerUIBank::PickUpUI);
    d.Field("PickUpIconUI", &gx_PlayerUIBank::PickUpIconUI);
    d.Field("MaxKillsUI", &gx_PlayerUIBank::MaxKillsUI);
    d.Field("SpeakerIcon", &gx_PlayerUIBank::SpeakerIcon);
    d.Field("Team1ScoreText", &gx_PlayerUIBank::Team1ScoreText);
    d.Field("Team2ScoreText", &gx_PlayerUIBank::Team2ScoreText);
    d.Field("FFAScoreText", &gx_PlayerUIBank::FFAScoreText);
    d.Field("TimeText", &gx_PlayerUIBank::TimeText);
    d.Field("PickUpText", &gx_PlayerUIBank::PickUpText);
    d.Field("LoadoutUI", &gx_PlayerUIBank::LoadoutUI);
}

gx_PlayerUIBank* gx_PlayerUIBank::Instance() {
    return FindMatchInstance<gx_PlayerUIBank>();
}

void gx_PlayerUIBank::UpdateWeaponState(int bulletsLeft, int reserve, int bulletsPerClip, bool knife) {
    Text* ammo = AmmoText.get();
    Text* clip = ClipText.get();
    if (ammo == nullptr && clip == nullptr) return;
    // The cast comes before the division because 6 / 30 in integers is 0. As floats it gives 0.2,
    // a fifth of the way from AmmoColorLow to AmmoColorHigh, so green and blue are 0.36 with the
    // default colours. A clip size of zero or less skips the division and yields the low colour.
    const float fraction =
        bulletsPerClip > 0 ? static_cast<float>(bulletsLeft) / static_cast<float>(bulletsPerClip) : 0;
    // A knife bypasses the fraction, so the counts passed along with it have no effect on the
    // labels.
    const Color colour = knife ? Color(1, 1, 1, 1) : Color::Lerp(AmmoColorLow, AmmoColorHigh, fraction);
    if (ammo != nullptr) {
        ammo->text = knife ? std::string("--") : std::to_string(bulletsLeft);
        ammo->color = colour;
    }
    if (clip != nullptr) {
        clip->text = knife ? std::string("/ --") : "/ " + std::to_string(reserve);
        clip->color = colour;
    }
}

}  // namespace kora
