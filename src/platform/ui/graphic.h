#pragma once
// Base of drawn UI elements (Text, Image): colour, pointer target flag, and the cross-fade tween a presenter
// multiplies into the colour. A fade starts counting on the frame after the call, so a fade of d seconds
// started during a frame is complete after d seconds of later frames. Fades advance only while the element is
// active and enabled. Subclasses that override Update call the base.

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class Graphic : public Component {
  public:
    Color color = Color::white;
    bool raycastTarget = true;

    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    // The tweened multiplier, white when no fade ever ran.
    Color crossFadeColor() const { return fade_; }
    bool isFading() const { return fading_; }
    // What the presenter draws: colour × fade, alpha also × the canvas groups above.
    Color renderColor() const;

    void Update() override;

  private:
    void StartFade(Color target, float duration, bool ignoreTimeScale, bool rgb, bool alpha);

    Color fade_ = Color::white;
    Color fadeFrom_ = Color::white;
    Color fadeTo_ = Color::white;
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    int64_t fadeStartFrame_ = 0;
    bool fading_ = false;
    bool fadeUnscaled_ = false;
    bool fadeRgb_ = true;
    bool fadeAlpha_ = true;
};

}  // namespace kora
