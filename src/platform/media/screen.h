#pragma once
// The screen of the current runtime: 1280x720 headless unless set; a window sets it to its drawable size.

namespace kora {

struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
};

class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    // Sizes below one pixel are refused.
    static void SetResolution(int width, int height);
    static ScreenState& state();
};

}  // namespace kora
