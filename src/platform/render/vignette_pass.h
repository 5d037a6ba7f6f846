#pragma once
// Draws a camera's Vignette over the camera's viewport (internal to the render library): the viewport is
// copied into a scratch texture, then drawn back darkened, tinted and desaturated towards its edge.

#include <string>

#include "platform/render/shader_program.h"

namespace kora {
class Vignette;
}

namespace kora::render {

class TextureLibrary;

class VignettePass {
  public:
    VignettePass(const GlApi& gl, TextureLibrary& textures) : gl_(gl), textures_(textures) {}
    ~VignettePass();
    bool Init(std::string* error);
    // Over the rectangle (x, y, w, h) of `framebuffer` (of `targetWidth` x `targetHeight` pixels), which
    // holds the camera's picture. The scratch copy has the target's size, so a multisampled screen resolves
    // into it.
    void Draw(const Vignette& vignette, GLuint framebuffer, int targetWidth, int targetHeight, int x, int y,
              int w, int h);

  private:
    const GlApi& gl_;
    TextureLibrary& textures_;
    ShaderProgram program_;
    GLuint vao_ = 0;
    GLint uCenter_ = -1, uDistances_ = -1, uInner_ = -1, uOuter_ = -1, uSaturation_ = -1, uTex_ = -1,
          uRect_ = -1;
};

}  // namespace kora::render
