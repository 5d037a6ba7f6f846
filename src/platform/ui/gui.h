#pragma once
// Immediate-mode GUI calls for OnGUI hooks, recorded by the runtime's GuiSystem:
//   GUI::SetDepth(-600); GUI::SetSkin(&Skin);
//   GUI::Label(Rect(w / 2 - 75, h / 2 + 50, 250, 50), "Press [E] to plant bomb!.");

#include <string_view>

#include "platform/engine/math.h"
#include "platform/ui/gui_draw.h"
#include "platform/ui/gui_style.h"

namespace kora {

class GUI {
  public:
    static void Label(const Rect& rect, std::string_view text);
    static void Label(const Rect& rect, std::string_view text, const GUIStyle& style);
    static void Box(const Rect& rect, std::string_view text);
    static void Box(const Rect& rect, std::string_view text, const GUIStyle& style);
    static void DrawTexture(const Rect& rect, std::string_view texture,
                            ScaleMode scaleMode = ScaleMode::StretchToFill, bool alphaBlend = true);

    static Color color();
    static void SetColor(Color color);
    static int depth();
    static void SetDepth(int depth);
    // The skin stays set until the end of the current pass; it must outlive that pass.
    static const GUISkin& skin();
    static void SetSkin(const GUISkin* skin);
};

}  // namespace kora
