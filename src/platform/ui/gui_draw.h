#pragma once
// One recorded draw of the immediate-mode GUI. Rectangles are GUI pixels: origin top-left, y down.

#include <string>

#include "platform/engine/math.h"
#include "platform/ui/gui_style.h"

namespace kora {

enum class GuiDrawKind { Label, Box, Texture };
enum class ScaleMode { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 };

struct GuiDraw {
    GuiDrawKind kind = GuiDrawKind::Label;
    Rect rect;
    std::string text;            // label and box text, rich tags as written
    std::string texture;         // texture draws
    Color color = Color::white;  // GUI::color at the time of the draw; multiplies the style's text colour
    int depth = 0;               // GUI::depth at the time of the draw; lower depth is drawn over higher
    GUIStyle style;              // labels and boxes
    ScaleMode scaleMode = ScaleMode::StretchToFill;
    bool alphaBlend = true;
};

}  // namespace kora
