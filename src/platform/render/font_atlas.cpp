/*
 * Finds a regular and a bold monospaced font file, bakes both into one GL texture at a fixed large
 * size, and hands out glyph quads scaled down to the text size asked for. Build has to succeed
 * first, because a zero texture name is what makes Find refuse every request. Both the bake and
 * the lookups rest on one ratio, the face's advance per unit of size, which FaceSize turns into
 * the size whose advance matches the text measure. The GPU gets its own copy of the pixels, while
 * the glyph metrics stay in the ImGui atlas for as long as this object lives.
 */
#include "platform/render/font_atlas.h"

#include <imgui.h>

#include <filesystem>

#include "platform/ui/text_metrics.h"

namespace kora::render {

namespace {

// DejaVu Sans Mono advances 1233/2048 of its size.
constexpr float kMonoAdvance = 1233.0f / 2048.0f;
// Glyph boxes are stored in pixels at this size, and Find scales them from it.
constexpr float kBakeSize = 64.0f;

std::string FindFont(const std::string& contentRoot, const char* file) {
    for (const std::string& dir :
         {contentRoot + "/fonts/", std::string("/usr/share/fonts/truetype/dejavu/")}) {
        // The error_code overload keeps an unreadable directory from throwing; it just counts as
        // not found.
        std::error_code ec;
        if (std::filesystem::exists(dir + file, ec)) return dir + file;
    }
    return {};
}

}  // namespace

FontAtlas::FontAtlas(const GlApi& gl) : gl_(gl) {}

FontAtlas::~FontAtlas() {
    if (texture_ != 0) gl_.DeleteTextures(1, &texture_);
}

// A UI size of 20 with an advance of 0.5 gives 20 * 0.5 / 0.602, about a 16.6 pixel face; bold at
// 0.55 gives about 18.3.
float FontAtlas::FaceSize(float fontSize, bool bold) {
    return fontSize * (bold ? TextMetrics::kBoldAdvance : TextMetrics::kAdvance) / kMonoAdvance;
}

bool FontAtlas::Build(const std::string& contentRoot, std::string* error) {
    const std::string regular = FindFont(contentRoot, "DejaVuSansMono.ttf");
    const std::string bold = FindFont(contentRoot, "DejaVuSansMono-Bold.ttf");
    if (regular.empty()) {
        if (error != nullptr)
            *error = "no DejaVuSansMono.ttf in content/fonts or the system's fonts (fonts-dejavu-core)";
        return false;
    }
    atlas_ = std::make_unique<ImFontAtlas>();
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 2;
    regular_ =
        atlas_->AddFontFromFileTTF(regular.c_str(), kBakeSize, &config, atlas_->GetGlyphRangesDefault());
    bold_ = bold.empty() ? nullptr
                         : atlas_->AddFontFromFileTTF(bold.c_str(), kBakeSize, &config,
                                                      atlas_->GetGlyphRangesDefault());
    if (regular_ == nullptr || !atlas_->Build()) {
        if (error != nullptr) *error = "the font atlas could not be built from " + regular;
        atlas_.reset();
        return false;
    }
    // Without a bold file, bold text uses the regular face, still scaled by the bold advance, so
    // its width on screen does not change.
    if (bold_ == nullptr) bold_ = regular_;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas_->GetTexDataAsRGBA32(&pixels, &w, &h);
    gl_.GenTextures(1, &texture_);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Uploaded as stored, so the atlas's own texture coordinates (v down from row 0) hold.
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Frees the CPU pixels, including the buffer `pixels` points to, so this must follow the
    // upload. Glyph boxes and texture coordinates survive it.
    atlas_->ClearTexData();
    return true;
}

bool FontAtlas::Find(unsigned codepoint, bool bold, float fontSize, Glyph& out) const {
    // With a 16-bit ImWchar the cast below would wrap larger values: 0x10041 would come out as the
    // letter A.
    if (texture_ == 0 || codepoint > 0xFFFF) return false;
    const ImFont* font = bold ? bold_ : regular_;
    const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(codepoint));
    if (g == nullptr || g->Visible == 0) return false;
    const float s = FaceSize(fontSize, bold) / font->FontSize;
    out = {g->X0 * s, g->Y0 * s, g->X1 * s, g->Y1 * s, g->U0, g->V0, g->U1, g->V1};
    return true;
}

}  // namespace kora::render
