#pragma once
// Draws the UI over the cameras (internal to the render library): the world texts where the screen camera
// shows them; the canvases bound to screen cameras, then the overlays, each by sorting order (hierarchy order
// on a tie), each tree depth first, every enabled graphic in renderColor(); then the immediate-mode GUI's
// draws in presentation order, flipped from their top-down rectangles.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/font_atlas.h"
#include "platform/render/ui_batch.h"
#include "platform/ui/gui_style.h"
#include "platform/ui/rich_text.h"

namespace kora {
class Canvas;
class GameObject;
class Image;
class RenderTargetImage;
class Runtime;
class Text;
class WorldText;
}  // namespace kora

namespace kora::render {

class TextureLibrary;

class UiRenderer {
  public:
    UiRenderer(const GlApi& gl, TextureLibrary& textures, const std::string& contentRoot);
    bool Init(std::string* error);
    void Draw(Runtime& runtime, int width, int height);
    int drawCalls() const { return batch_.drawCalls(); }

    // Lays out styled runs in `rect` (screen pixels) as the headless measure does, and draws them.
    void DrawRuns(const std::vector<TextRun>& runs, int fontSize, bool bold, TextAnchor alignment, Rect rect,
                  Color color);

  private:
    void DrawWorldTexts();
    void DrawTree(GameObject& object);
    void DrawImage(const Image& image, Rect rect, Color color);
    void DrawTargetImage(const RenderTargetImage& view, Rect rect, Color color);
    void DrawFilled(const Image& image, GLuint texture, Rect rect, Color color);
    void DrawGui(Runtime& runtime, int height);

    const GlApi& gl_;
    TextureLibrary& textures_;
    std::string contentRoot_;
    UiBatch batch_;
    FontAtlas font_;
    bool fontWarned_ = false;
    // Reused every frame.
    std::vector<Canvas*> canvases_;
    std::vector<WorldText*> worldTexts_;
    std::vector<size_t> guiOrder_;
    std::vector<TextRun> runs_;
    struct Line {
        float width = 0;
        int size = 0;
    };
    std::vector<Line> lines_;
    std::vector<UiBatch::Vertex> fan_;
};

}  // namespace kora::render
