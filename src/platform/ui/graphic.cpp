/*
 * Tints a drawn element over time. Both public fade calls end in StartFade, which applies the
 * target at once or records a tween. Update then advances the tint, and renderColor multiplies it
 * into what gets drawn.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"
#include "platform/ui/canvas_group.h"

namespace kora {

namespace {
// Float sums of frame times land a hair short of the duration.
constexpr float kFadeSlack = 1e-5f;
}  // namespace

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    StartFade(target, duration, ignoreTimeScale, true, useAlpha);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    StartFade(Color(fade_.r, fade_.g, fade_.b, alpha), duration, ignoreTimeScale, false, true);
}

void Graphic::StartFade(Color target, float duration, bool ignoreTimeScale, bool rgb, bool alpha) {
    // Starting from the current tint keeps unselected channels where they are, even when another
    // fade is cut short.
    Color to = fade_;
    if (rgb) {
        to.r = target.r;
        to.g = target.g;
        to.b = target.b;
    }
    if (alpha) to.a = target.a;
    // Written as a negation so that NaN also lands here; Update can then divide by the duration.
    if (!(duration > 0.0f)) {
        fade_ = to;
        fading_ = false;
        return;
    }
    fadeFrom_ = fade_;
    fadeTo_ = to;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeStartFrame_ = runtime().time().frameCount;
    fadeUnscaled_ = ignoreTimeScale;
    fadeRgb_ = rgb;
    fadeAlpha_ = alpha;
    fading_ = true;
}

void Graphic::Update() {
    if (!fading_) return;
    const TimeState& t = runtime().time();
    // A fade started in frame 10 first adds time in frame 11.
    if (t.frameCount <= fadeStartFrame_) return;
    fadeElapsed_ += fadeUnscaled_ ? t.unscaledDeltaTime : t.deltaTime;
    // With a duration of 0.3, an elapsed 0.299995 counts as done and snaps to the exact target.
    if (fadeElapsed_ >= fadeDuration_ - kFadeSlack) {
        fade_ = fadeTo_;
        fading_ = false;
        return;
    }
    fade_ = Color::Lerp(fadeFrom_, fadeTo_, fadeElapsed_ / fadeDuration_);
}

Color Graphic::renderColor() const {
    Color c(color.r * fade_.r, color.g * fade_.g, color.b * fade_.b, color.a * fade_.a);
    c.a *= CanvasGroup::Resolve(gameObject()).alpha;
    return c;
}

}  // namespace kora
