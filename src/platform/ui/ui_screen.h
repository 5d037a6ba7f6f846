#pragma once
// The screen the UI is laid out on, per runtime: 1280×720 pixels headless; a presenter sets the window's.

#include "platform/engine/math.h"

namespace kora {

class UiScreen {
  public:
    static UiScreen& Current();  // of the current runtime
    float width() const { return width_; }
    float height() const { return height_; }
    Rect rect() const { return Rect(0, 0, width_, height_); }
    // Sizes below one pixel are ignored.
    void SetSize(float width, float height);

  private:
    float width_ = 1280.0f;
    float height_ = 720.0f;
};

}  // namespace kora
