#pragma once
// Textures on the GPU, loaded once per name and shared: PNG files under content/textures (material
// "_MainTex") and content/sprites (UI images and GUI textures), a plain white one, and the render targets
// cameras draw into, which a material names like any texture.

#include <map>
#include <string>
#include <string_view>

#include "platform/render/gl_api.h"

namespace kora::render {

struct PngImage;

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
};

struct RenderTarget {
    GpuTexture color;
    GLuint framebuffer = 0;  // draws into `color`
    GLuint depth = 0;
    // Multisampled targets are drawn here and resolved into `color` after the camera.
    int samples = 0;
    int requestedSamples = 0;
    GLuint msFramebuffer = 0, msColor = 0, msDepth = 0;
    GLuint drawFramebuffer() const { return samples > 0 ? msFramebuffer : framebuffer; }
};

class TextureLibrary {
  public:
    TextureLibrary(const GlApi& gl, std::string contentRoot);
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    const GpuTexture& white() const { return white_; }
    // A render target of that name, else content/<folder>/<name>.png; null when neither exists (logged once).
    const GpuTexture* Get(std::string_view name, std::string_view folder);
    // The picture of the render target of that name; null when no camera made it (never a file).
    const GpuTexture* FindTarget(std::string_view name) const;
    // The named render target at this size and multisampling, made or remade on demand.
    RenderTarget& Target(std::string_view name, int width, int height, int samples = 0);
    // Copies a multisampled target's picture into its texture.
    void Resolve(const RenderTarget& target);
    GpuTexture Upload(const PngImage& image, bool repeat);

  private:
    void Free(RenderTarget& t);
    const GlApi& gl_;
    std::string root_;
    std::string key_;
    GpuTexture white_;
    std::map<std::string, GpuTexture, std::less<>> files_;  // id 0: failed, not asked again
    std::map<std::string, RenderTarget, std::less<>> targets_;
};

}  // namespace kora::render
