/*
 * Drives the capture bar on the HUD and plays the capture sound. Awake hides the bar and stamps
 * the start time, which later decides whether a capture is heard.
 */
#include "modes/cover_point_room.h"

#include "core/game_texts.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"
#include "platform/media/audio_source.h"

namespace kora {

KORA_COMPONENT(gx_CoverPointRoom) {
    d.Field("CoverPointSound", &gx_CoverPointRoom::CoverPointSound);
    d.Field("CoverBarUI", &gx_CoverPointRoom::CoverBarUI);
    d.Field("BarImage", &gx_CoverPointRoom::BarImage);
    d.Field("BarText", &gx_CoverPointRoom::BarText);
    d.Field("Source", &gx_CoverPointRoom::Source);
}

gx_CoverPointRoom* gx_CoverPointRoom::Instance() {
    return FindMatchInstance<gx_CoverPointRoom>();
}

void gx_CoverPointRoom::Awake() {
    // A source assigned in the scene is kept; the component's own is the fallback.
    if (!Source) Source = GetComponent<AudioSource>();
    StartTime = Time::time();
    if (GameObject* bar = CoverBarUI.get()) bar->SetActive(false);
}

void gx_CoverPointRoom::ShowBar(bool show, float percent, int time) {
    if (Image* image = BarImage.get()) image->SetFillAmount(percent);
    // The remembered number starts at -1, so the first call writes the text even at 0 seconds.
    if (Text* text = BarText.get(); text != nullptr && time != shownTime_) {
        text->text = Format(gx_GameTexts::CoverPointTime, time);
        shownTime_ = time;
    }
    if (GameObject* bar = CoverBarUI.get(); bar != nullptr && bar->activeSelf() != show) bar->SetActive(show);
}

void gx_CoverPointRoom::OnCoverPoint() {
    // With StartTime at 20, a capture at 20.8 stays silent and one at 21.5 is heard.
    if (Time::time() - StartTime <= 1) return;
    if (AudioSource* source = Source.get(); source != nullptr && !CoverPointSound.empty()) {
        source->clip = CoverPointSound;
        source->Play();
    }
}

}  // namespace kora
