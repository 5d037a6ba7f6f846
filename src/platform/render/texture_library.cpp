/*
 * Owns the GL textures of the renderer: pictures read from PNG files on first use, one white
 * pixel, and named render targets. Get answers from the targets first and then from the files, so
 * a camera's output can be used wherever a texture name is accepted. Target creates or resizes a
 * target before drawing, and Resolve must follow the drawing so that a multisampled picture
 * reaches the texture that Get returns. The GL context has to be current from construction to
 * destruction.
 */
#include "platform/render/texture_library.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/render/png_image.h"

namespace kora::render {

namespace {

// Texture names come from content and game code: they name a file under the content folder, never a path
// out of it.
bool IsPlainName(std::string_view name) {
    // Subfolders such as "icons/star" pass, while "/star", "icons\star" and "../star" do not. Two
    // dots are refused anywhere, so "a..b" fails as well.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    return name.find("..") == std::string_view::npos;
}

}  // namespace

TextureLibrary::TextureLibrary(const GlApi& gl, std::string contentRoot)
    : gl_(gl), root_(std::move(contentRoot)) {
    // A single white pixel stands in for a missing texture, as multiplying by it leaves a colour
    // unchanged.
    PngImage w;
    w.width = w.height = 1;
    w.rgba = {255, 255, 255, 255};
    white_ = Upload(w, false);
}

TextureLibrary::~TextureLibrary() {
    gl_.DeleteTextures(1, &white_.id);
    // Id 0 marks a file that failed to load and has nothing to delete.
    for (auto& [name, t] : files_)
        if (t.id != 0) gl_.DeleteTextures(1, &t.id);
    for (auto& [name, t] : targets_)
        Free(t);
}

// Expects four bytes per pixel in image.rgba, with no padding between rows.
GpuTexture TextureLibrary::Upload(const PngImage& image, bool repeat) {
    GpuTexture t;
    t.width = image.width;
    t.height = image.height;
    gl_.GenTextures(1, &t.id);
    gl_.BindTexture(GL_TEXTURE_2D, t.id);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pictures are stored top row first; GL's texture rows run bottom-up, so v = 0 is the picture's bottom.
    std::vector<uint8_t> flipped(image.rgba.size());
    const size_t stride = static_cast<size_t>(image.width) * 4;
    // For a picture of height 3, row 0 of the copy takes picture row 2, row 1 stays and row 2
    // takes picture row 0.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[static_cast<size_t>(image.height - 1 - y) * stride], stride,
                    &flipped[static_cast<size_t>(y) * stride]);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.data());
    // GL's default minifying filter needs mipmaps. None are made here, so without this line the
    // texture would count as incomplete.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

const GpuTexture* TextureLibrary::Get(std::string_view name, std::string_view folder) {
    if (name.empty()) return nullptr;
    // A target hides a file of the same name, whatever folder was asked for.
    if (auto it = targets_.find(name); it != targets_.end()) return &it->second.color;
    // The key is built in a kept buffer: looking up a loaded texture allocates nothing.
    key_.assign(folder);
    key_ += '/';
    key_ += name;
    // Failures are stored too, with id 0, so a missing picture is searched for and logged once and
    // not on every frame.
    if (auto it = files_.find(key_); it != files_.end()) return it->second.id != 0 ? &it->second : nullptr;
    std::string key = key_;
    GpuTexture t;
    const std::string relative = key + ".png";
    // Checked before the name becomes part of a path. A refused name is still stored below as a
    // failure.
    if (!IsPlainName(name)) {
        Debug::LogError("Texture " + std::string(name) + ": not a content name");
    } else {
        PngImage image;
        std::string error;
        if (PngImage::Read(root_ + "/" + relative, image, &error)) {
            // Only pictures from the "textures" folder repeat, which tiled materials need; others
            // clamp, so filtering does not mix in the opposite edge.
            t = Upload(image, folder == "textures");
        } else {
            Debug::LogError("Texture " + std::string(name) + ": " + error);
        }
    }
    auto [it, inserted] = files_.emplace(std::move(key), t);
    return it->second.id != 0 ? &it->second : nullptr;
}

// Unlike Get, this does not look at files; it gives null for a name that has no target.
const GpuTexture* TextureLibrary::FindTarget(std::string_view name) const {
    const auto it = targets_.find(name);
    return it != targets_.end() && it->second.color.id != 0 ? &it->second.color : nullptr;
}

// Resetting the struct zeroes the ids and sample counts, so the target can be freed again or
// rebuilt from a known state.
void TextureLibrary::Free(RenderTarget& t) {
    if (t.msFramebuffer != 0) gl_.DeleteFramebuffers(1, &t.msFramebuffer);
    if (t.msColor != 0) gl_.DeleteRenderbuffers(1, &t.msColor);
    if (t.msDepth != 0) gl_.DeleteRenderbuffers(1, &t.msDepth);
    if (t.framebuffer != 0) gl_.DeleteFramebuffers(1, &t.framebuffer);
    if (t.depth != 0) gl_.DeleteRenderbuffers(1, &t.depth);
    if (t.color.id != 0) gl_.DeleteTextures(1, &t.color.id);
    t = RenderTarget{};
}

// Returns the target with this name, building it on first use and again whenever the size or
// sample count asked for changes.
RenderTarget& TextureLibrary::Target(std::string_view name, int width, int height, int samples) {
    auto it = targets_.find(name);
    if (it == targets_.end()) it = targets_.emplace(std::string(name), RenderTarget{}).first;
    RenderTarget& t = it->second;
    // Compares the request and not the result: if 4 samples are asked for and the driver allows 2,
    // requestedSamples is 4 and samples is 2, and the next call for 4 still matches.
    if (t.framebuffer != 0 && t.color.width == width && t.color.height == height &&
        t.requestedSamples == samples)
        return t;
    // A rebuild deletes the old texture, so ids copied from this target earlier are no longer
    // valid.
    Free(t);
    t.color.width = width;
    t.color.height = height;
    gl_.GenTextures(1, &t.color.id);
    gl_.BindTexture(GL_TEXTURE_2D, t.color.id);
    // The null pointer reserves storage without filling it, so the contents are undefined until a
    // camera draws.
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_.GenRenderbuffers(1, &t.depth);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl_.GenFramebuffers(1, &t.framebuffer);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color.id, 0);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("Render target " + std::string(name) + ": the driver refused the framebuffer");
    if (samples > 0) {
        GLint most = 0;
        gl_.GetIntegerv(GL_MAX_SAMPLES, &most);
        t.samples = samples < most ? samples : most;
    }
    if (t.samples > 0) {
        // Drawing goes to a second framebuffer made of multisampled renderbuffers, because an
        // ordinary sampler cannot read them. Colour and depth use the same sample count, as a
        // complete framebuffer requires.
        gl_.GenRenderbuffers(1, &t.msColor);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, t.msColor);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_RGBA8, width, height);
        gl_.GenRenderbuffers(1, &t.msDepth);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, t.msDepth);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_DEPTH_COMPONENT24, width, height);
        gl_.GenFramebuffers(1, &t.msFramebuffer);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, t.msFramebuffer);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msColor);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.msDepth);
        if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drawn without multisampling rather than not at all.
            Debug::LogWarning("Render target " + std::string(name) + ": no multisampling on this driver");
            gl_.DeleteFramebuffers(1, &t.msFramebuffer);
            gl_.DeleteRenderbuffers(1, &t.msColor);
            gl_.DeleteRenderbuffers(1, &t.msDepth);
            t.msFramebuffer = t.msColor = t.msDepth = 0;
            // With samples at 0, Resolve returns at once and leaves the plain texture as it was
            // drawn.
            t.samples = 0;
        }
    }
    // What was asked is kept, so a driver that gives fewer samples is not asked again every frame.
    t.requestedSamples = samples;
    // Building changes the bound framebuffer and ends on the window's; the early return above
    // leaves the binding alone.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

// Averages the samples into the plain texture. Only colour is copied, as the depth is not needed
// once the camera is done. Source and destination rectangles are equal because GL does not scale a
// multisampled blit.
void TextureLibrary::Resolve(const RenderTarget& t) {
    if (t.samples <= 0) return;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, t.msFramebuffer);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, t.framebuffer);
    gl_.BlitFramebuffer(0, 0, t.color.width, t.color.height, 0, 0, t.color.width, t.color.height,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Resets the read and draw bindings together, which the two calls above had set apart.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace kora::render
