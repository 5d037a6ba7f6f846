/*
 * Puts a streak notice on screen and takes it off again. An animator with a controller handles the
 * visibility; otherwise the canvas group's alpha is switched directly.
 */
#include "hud/kill_notifier.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/ui/canvas_group.h"

namespace kora {

KORA_COMPONENT(gx_KillNotifier) {
    d.Field("Anim", &gx_KillNotifier::Anim);
    d.Field("KillLogo", &gx_KillNotifier::KillLogo);
    d.Field("KillText", &gx_KillNotifier::KillText);
}

void gx_KillNotifier::NewKill(const std::string& logo, const std::string& text) {
    Animator* anim = Anim.get();
    // The "Show" animation brings the notice in; without an animator it is simply shown.
    if (auto* group = GetComponent<CanvasGroup>())
        group->alpha = anim != nullptr && anim->hasController() ? 0.0f : 1.0f;
    // An empty icon is only reported; the title is still shown.
    if (logo.empty()) Debug::LogWarning("Kill streak icon is empty for: " + text);
    if (Image* icon = KillLogo.get()) icon->sprite = logo;
    if (Text* label = KillText.get()) label->text = text;
    if (anim != nullptr) {
        anim->SetBool("show", true);
        // Playing from time 0 restarts the animation when a notice replaces one still showing,
        // where the flag alone would already be true.
        anim->Play("Show", -1, 0);
    }
}

void gx_KillNotifier::Hide() {
    Animator* anim = Anim.get();
    if (anim != nullptr) anim->SetBool("show", false);
    // Mirrors NewKill: with no controller, no animation would ever lower the alpha.
    if (anim == nullptr || !anim->hasController())
        if (auto* group = GetComponent<CanvasGroup>()) group->alpha = 0;
}

}  // namespace kora
