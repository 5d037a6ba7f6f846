#pragma once
// The UI's font (internal to the render library): DejaVu Sans Mono and its bold face, baked by the GUI
// library's font atlas into one texture. A monospaced face at the size where its advance equals the headless
// text measure's (half the font size, bold 0.55) makes drawn text take exactly the room the game measured.

#include <memory>
#include <string>

#include "platform/render/gl_api.h"

struct ImFontAtlas;
struct ImFont;

namespace kora::render {

class FontAtlas {
  public:
    struct Glyph {
        float x0, y0, x1, y1;  // pixels from the cell's top-left, y down
        float u0, v0, u1, v1;
    };

    explicit FontAtlas(const GlApi& gl);
    ~FontAtlas();
    // Looks for content/fonts first (a phone bundles its fonts), then the system's DejaVu. False with
    // `error` set when no font file is found; text is then not drawn.
    bool Build(const std::string& contentRoot, std::string* error);
    bool ready() const { return texture_ != 0; }
    GLuint texture() const { return texture_; }
    // The glyph of `codepoint` for text of `fontSize` (the UI's size, not the face's); false for blanks.
    bool Find(unsigned codepoint, bool bold, float fontSize, Glyph& out) const;
    // The face's pixel size for a UI font size: the size at which its advance is the headless one.
    static float FaceSize(float fontSize, bool bold);

  private:
    const GlApi& gl_;
    std::unique_ptr<ImFontAtlas> atlas_;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    GLuint texture_ = 0;
};

}  // namespace kora::render
