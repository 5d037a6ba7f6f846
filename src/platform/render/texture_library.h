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
    GLuint framebuffer = 0;
    GLuint depth = 0;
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
    // The named render target at this size, made or resized on demand.
    RenderTarget& Target(std::string_view name, int width, int height);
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
