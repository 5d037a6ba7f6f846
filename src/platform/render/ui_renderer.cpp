/*
 * Walks the scene's UI objects and the immediate-mode GUI once per frame and turns them into quads
 * and fans in one UiBatch. Draw gathers root canvases and world texts, draws the texts, sorts the
 * canvases and descends each tree, then adds the GUI on top; since there is no depth test, this
 * order alone decides what covers what. All text ends in DrawRuns, which measures lines before
 * placing glyphs. The member vectors are scratch space refilled during the frame, so their
 * contents must not be relied on between calls.
 */
#include "platform/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/media/camera.h"
#include "platform/render/texture_library.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/gui_system.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/render_target_image.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/world_text.h"

namespace kora::render {

namespace {

Color Multiply(Color a, Color b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// The tint a control's own graphic shows in each visual state.
Color StateTint(Selectable::State state) {
    // The tint is multiplied into the graphic's colour, so white leaves it unchanged and the
    // disabled state also halves its alpha.
    switch (state) {
        case Selectable::State::Highlighted:
            return Color(0.96f, 0.96f, 0.96f, 1);
        case Selectable::State::Pressed:
            return Color(0.78f, 0.78f, 0.78f, 1);
        case Selectable::State::Disabled:
            return Color(0.78f, 0.78f, 0.78f, 0.5f);
        default:
            return Color::white;
    }
}

// Next UTF-8 code point of `s` from `i`; malformed bytes read as themselves.
unsigned NextCodepoint(std::string_view s, size_t& i) {
    // The cast matters because char may be signed: a byte such as 0xE2 would otherwise turn
    // negative and break the comparisons below. The caller must pass i < s.size().
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = byte(i++);
    // The lead byte tells how many continuation bytes follow. For E2 82 AC two follow: 0x02, then
    // 0x82, then 0x20AC. The loop stops early at the end of the text or at a byte that is no
    // continuation, yet i has moved by at least one, so callers' loops end.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    unsigned cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
    while (extra-- > 0 && i < s.size() && (byte(i) & 0xC0) == 0x80)
        cp = (cp << 6) | (byte(i++) & 0x3F);
    return cp;
}

// Both helpers rely on the anchors being numbered row by row from the upper left: value 5 gives 5
// % 3 = 2 (right) and 5 / 3 = 1 (middle).
int Horizontal(TextAnchor a) {
    return static_cast<int>(a) % 3;  // 0 left, 1 centre, 2 right
}

int Vertical(TextAnchor a) {
    return static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
}

}  // namespace

UiRenderer::UiRenderer(const GlApi& gl, TextureLibrary& textures, const std::string& contentRoot)
    : gl_(gl), textures_(textures), contentRoot_(contentRoot), batch_(gl), font_(gl) {
    canvases_.reserve(16);
    worldTexts_.reserve(16);
    guiOrder_.reserve(256);
    lines_.reserve(16);
    fan_.reserve(64);
}

bool UiRenderer::Init(std::string* error) {
    if (!batch_.Init(error)) return false;
    std::string fontError;
    // A missing font is logged but does not fail Init; images still draw, and DrawRuns skips the
    // text.
    if (!font_.Build(contentRoot_, &fontError)) Debug::LogError("UI font: " + fontError);
    return true;
}

void UiRenderer::Draw(Runtime& runtime, int width, int height) {
    batch_.Begin(width, height);
    canvases_.clear();
    worldTexts_.clear();
    runtime.scenes().ForEachObject([&](GameObject& go) {
        if (!go.activeInHierarchy() || go.destroyRequested()) return;
        Canvas* c = go.GetComponent<Canvas>();
        // Only root canvases are collected. A nested one is reached by DrawTree through its
        // parent, so adding it here would draw it twice.
        if (c != nullptr && c->enabled() && c->isRootCanvas()) canvases_.push_back(c);
        if (WorldText* t = go.GetComponent<WorldText>(); t != nullptr && t->enabled())
            worldTexts_.push_back(t);
    });
    // World texts go first, so every canvas and GUI element covers them.
    DrawWorldTexts();
    // Canvases bound to a camera first, in the cameras' order (the farther plane first on one camera), then
    // the overlays on top, each group by sorting order.
    const auto key = [](const Canvas* c) {
        const Camera* camera = c->boundCamera();
        // Tuples compare from left to right and false sorts before true, so canvases with a camera
        // come first. The negated distance puts a plane at 100 before one at 10, as -100 < -10.
        // The sorting order only decides between canvases equal in all of that.
        return std::tuple(camera == nullptr, camera != nullptr ? camera->depth : 0.0f,
                          camera != nullptr ? -c->planeDistance : 0.0f, c->sortingOrder);
    };
    // The sort must be stable: canvases with equal keys keep the order in which the scene walk
    // found them.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [&](const Canvas* a, const Canvas* b) { return key(a) < key(b); });
    for (Canvas* c : canvases_) {
        // A camera drawing into a render target shows its canvas nowhere on the screen.
        if (const Camera* camera = c->boundCamera(); camera != nullptr && !camera->targetTexture.empty())
            continue;
        DrawTree(c->gameObject());
    }
    DrawGui(runtime, height);
    batch_.End();
}

void UiRenderer::DrawWorldTexts() {
    if (worldTexts_.empty()) return;
    // The view the player sees: the main camera unless it draws into a texture.
    const Camera* camera = Camera::main();
    if (camera == nullptr || !camera->targetTexture.empty()) camera = Camera::current();
    if (camera == nullptr) return;
    for (const WorldText* t : worldTexts_) {
        WorldText::Placement at;
        // PlaceOn fills `at` and reports whether this camera can show the text; when it returns
        // false, `at` must not be used.
        if (t->color.a <= 0 || !t->PlaceOn(*camera, at)) continue;
        const float size = static_cast<float>(at.fontSize);
        // Wide enough for any label; the text is centred on the point.
        const Rect rect(at.screen.x - size * 32, at.screen.y - size, size * 64, size * 2);
        DrawRuns(t->runs(), at.fontSize, t->bold, TextAnchor::MiddleCenter, rect, t->color);
    }
}

// Draws one object's own graphics, then its children, so children lie over their parent and later
// siblings over earlier ones.
void UiRenderer::DrawTree(GameObject& go) {
    if (!go.activeInHierarchy() || go.destroyRequested()) return;
    // A disabled canvas hides its whole subtree, not just its own graphics.
    if (const Canvas* c = go.GetComponent<Canvas>(); c != nullptr && !c->enabled()) return;
    const RectTransform* rt = go.GetComponent<RectTransform>();
    // An object without a RectTransform draws nothing itself, but its children are still visited.
    if (rt != nullptr) {
        const Rect rect = rt->worldRect();
        Color tint = Color::white;
        if (const Selectable* s = go.GetComponent<Selectable>()) tint = StateTint(s->currentState());
        if (const Image* image = go.GetComponent<Image>(); image != nullptr && image->enabled())
            DrawImage(*image, rect, Multiply(image->renderColor(), tint));
        if (const RenderTargetImage* view = go.GetComponent<RenderTargetImage>();
            view != nullptr && view->enabled())
            DrawTargetImage(*view, rect, Multiply(view->renderColor(), tint));
        if (const Text* text = go.GetComponent<Text>(); text != nullptr && text->enabled()) {
            const Color c = Multiply(text->renderColor(), tint);
            if (c.a > 0)
                DrawRuns(text->runs(), text->fontSize,
                         text->fontStyle == FontStyle::Bold || text->fontStyle == FontStyle::BoldAndItalic,
                         text->alignment, rect, c);
        }
        if (const InputField* field = go.GetComponent<InputField>(); field != nullptr && field->isFocused()) {
            // The caret after the shown text.
            if (const Text* t = field->textComponent.get()) {
                const Rect tr = t->gameObject().GetComponent<RectTransform>() != nullptr
                                    ? t->gameObject().GetComponent<RectTransform>()->worldRect()
                                    : rect;
                // The width is capped at the rectangle's, so a text longer than its field leaves
                // the caret at the right edge instead of far outside.
                const float x = tr.x + std::min(t->preferredWidth(), tr.width);
                const float h = static_cast<float>(t->fontSize) * TextMetrics::kLineHeight;
                batch_.Quad(textures_.white().id, Rect(x + 1, tr.center().y - h * 0.5f, 2, h),
                            t->renderColor());
            }
        }
    }
    for (Transform* child : go.transform().children())
        DrawTree(child->gameObject());
    // An open drop-down's list lies over its own tree, one row per option under the control.
    if (const Dropdown* d = go.GetComponent<Dropdown>(); d != nullptr && rt != nullptr && d->isExpanded()) {
        const Rect r = rt->worldRect();
        for (size_t i = 0; i < d->options.size(); ++i) {
            // Screen y runs up, so rows go down by subtraction: for a control at y = 100 and 30
            // high, the first row starts at 70 and the second at 40.
            const Rect row(r.x, r.y - r.height * static_cast<float>(i + 1), r.width, r.height);
            const bool chosen = static_cast<int>(i) == d->value;
            batch_.Quad(textures_.white().id, row,
                        chosen ? Color(0.3f, 0.3f, 0.35f, 0.95f) : Color(0.15f, 0.15f, 0.18f, 0.95f));
            // Escaping before parsing keeps markup characters in an option's text from being read
            // as tags.
            RichText::Parse(RichText::Escape(d->options[i].text), runs_);
            const int size = std::max(8, static_cast<int>(r.height * 0.5f));
            DrawRuns(runs_, size, false, TextAnchor::MiddleLeft,
                     Rect(row.x + 8, row.y, row.width - 16, row.height), Color::white);
        }
    }
}

void UiRenderer::DrawImage(const Image& image, Rect rect, Color color) {
    if (color.a <= 0) return;
    // White is the fallback for an image with no sprite or one that cannot be loaded: it then
    // shows as a plain rectangle in `color`. The aspect stays 0 in that case, which turns off
    // preserveAspect below.
    GLuint texture = textures_.white().id;
    float aspect = 0;
    if (!image.sprite.empty()) {
        if (const GpuTexture* t = textures_.Get(image.sprite, "sprites")) {
            texture = t->id;
            aspect = static_cast<float>(t->width) / static_cast<float>(t->height);
        }
    }
    if (image.preserveAspect && aspect > 0 && rect.height > 0) {
        const float own = rect.width / rect.height;
        // The picture is shrunk along the axis with room to spare and centred there. A square
        // sprite in a 200 x 100 rectangle has own = 2 > 1, so it becomes 100 wide and moves right
        // by 50.
        if (own > aspect) {
            const float w = rect.height * aspect;
            rect = Rect(rect.x + (rect.width - w) * 0.5f, rect.y, w, rect.height);
        } else {
            const float h = rect.width / aspect;
            rect = Rect(rect.x, rect.y + (rect.height - h) * 0.5f, rect.width, h);
        }
    }
    if (image.type == Image::Type::Filled) {
        DrawFilled(image, texture, rect, color);
    } else {
        // Sliced and tiled images draw stretched: sprites carry no borders yet.
        batch_.Quad(texture, rect, color);
    }
}

void UiRenderer::DrawTargetImage(const RenderTargetImage& view, Rect rect, Color color) {
    if (color.a <= 0) return;
    // Render targets are drawn bottom row first, like the screen, so v runs up the rectangle.
    if (const GpuTexture* t = textures_.FindTarget(view.renderTarget)) {
        // The uvRect picks the part of the target to show. With no target of that name nothing is
        // drawn, unlike DrawImage, which falls back to white.
        const Rect& uv = view.uvRect;
        batch_.Quad(t->id, rect, color, uv.x, uv.y, uv.xMax(), uv.yMax());
    }
}

void UiRenderer::DrawFilled(const Image& image, GLuint texture, Rect r, Color c) {
    const float fill = image.fill();
    if (fill <= 0) return;
    const int origin = image.fillOrigin;
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal: {
            // The texture range is cut by the same share as the rectangle, so the picture is
            // uncovered rather than squeezed. With fill 0.25 and a width of 200, 50 pixels show u
            // from 0 to 0.25, or from 0.75 to 1 when the origin is 1.
            const float w = r.width * fill;
            if (origin == 1) {
                batch_.Quad(texture, Rect(r.xMax() - w, r.y, w, r.height), c, 1 - fill, 0, 1, 1);
            } else {
                batch_.Quad(texture, Rect(r.x, r.y, w, r.height), c, 0, 0, fill, 1);
            }
            return;
        }
        case Image::FillMethod::Vertical: {
            const float h = r.height * fill;
            if (origin == 1) {
                batch_.Quad(texture, Rect(r.x, r.yMax() - h, r.width, h), c, 0, 1 - fill, 1, 1);
            } else {
                batch_.Quad(texture, Rect(r.x, r.y, r.width, h), c, 0, 0, 1, fill);
            }
            return;
        }
        default:
            break;
    }
    // Radial fills: a fan from the pivot point (a corner, an edge's middle or the centre) sweeping from the
    // origin's direction; each ray ends on the rectangle's border.
    float cx = 0.5f, cy = 0.5f, start = 0, sweep = 360;
    if (image.fillMethod == Image::FillMethod::Radial90) {
        const float corners[4][3] = {
            {0, 0, 90}, {0, 1, 0}, {1, 1, 270}, {1, 0, 180}};  // x, y, angle of the far edge
        // The mask keeps the index within the table's four rows whatever the stored origin is.
        const auto& k = corners[origin & 3];
        cx = k[0], cy = k[1], sweep = 90;
        // Either direction must sweep the quarter inside the rectangle. From the corner (0, 0) a
        // clockwise fill runs from 90 down to 0, and the other one starts at 90 - 90 = 0 and runs
        // up to 90.
        start = image.fillClockwise ? k[2] : k[2] - 90;
    } else if (image.fillMethod == Image::FillMethod::Radial180) {
        const float edges[4][3] = {{0.5f, 0, 180}, {0, 0.5f, 90}, {0.5f, 1, 0}, {1, 0.5f, 270}};
        const auto& k = edges[origin & 3];
        cx = k[0], cy = k[1], sweep = 180;
        // The same idea for a half turn: from the bottom edge's middle, clockwise runs from 180
        // down to 0 and counter-clockwise from 0 up to 180.
        start = image.fillClockwise ? k[2] : k[2] - 180;
    } else {
        const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
        start = starts[origin & 3];
    }
    // Angles in degrees, counter-clockwise from +x; clockwise fills run towards smaller angles.
    const float dir = image.fillClockwise ? -1.0f : 1.0f;
    const float from = start;
    const float amount = sweep * fill;
    // Positions and texture coordinates come from the same unit-square point, so the picture stays
    // in place while the fan uncovers it. Angles are measured in that square too: 45 degrees from
    // a corner meets the opposite corner even in a wide rectangle.
    const auto vertex = [&](float u, float v) {
        return UiBatch::Vertex{r.x + u * r.width, r.y + v * r.height, u, v, c.r, c.g, c.b, c.a};
    };
    fan_.clear();
    fan_.push_back(vertex(cx, cy));
    // Rays lie at most 5 degrees apart: a sweep of 90 gives 18 + 1 = 19 rays. At least two are
    // needed, both for a triangle and because the step divides by steps - 1.
    const int steps = std::max(2, static_cast<int>(std::ceil(amount / 5.0f)) + 1);
    for (int i = 0; i < steps; ++i) {
        const float a =
            (from + dir * amount * static_cast<float>(i) / static_cast<float>(steps - 1)) * Mathf::Deg2Rad;
        const float dx = std::cos(a), dy = std::sin(a);
        // Distance to the unit square's border from the pivot along (dx, dy).
        float t = 1e9f;
        // The nearest border in the ray's direction wins. The small thresholds skip directions
        // that are zero but for rounding: at 90 degrees the cosine can come out slightly negative,
        // and with cx = 0 that would give t = 0 and collapse the ray onto the pivot.
        if (dx > 1e-6f) t = std::min(t, (1 - cx) / dx);
        if (dx < -1e-6f) t = std::min(t, -cx / dx);
        if (dy > 1e-6f) t = std::min(t, (1 - cy) / dy);
        if (dy < -1e-6f) t = std::min(t, -cy / dy);
        fan_.push_back(vertex(cx + dx * t, cy + dy * t));
    }
    batch_.Fan(texture, fan_.data(), static_cast<int>(fan_.size()));
}

void UiRenderer::DrawRuns(const std::vector<TextRun>& runs, int fontSize, bool bold, TextAnchor alignment,
                          Rect rect, Color color) {
    if (!font_.ready()) {
        if (!fontWarned_) Debug::LogWarning("UI text is not drawn: no font");
        // Set once so that a missing font does not fill the log on every frame.
        fontWarned_ = true;
        return;
    }
    if (fontSize <= 0) fontSize = 1;
    // The lines as the headless measure sees them.
    lines_.clear();
    lines_.push_back({});
    for (const TextRun& run : runs) {
        // A run's own size wins over the label's. The placing pass below must choose sizes,
        // advances and line breaks exactly as this one does, or glyphs would drift from the
        // measured widths and `line` could run past lines_.
        const int size = run.size > 0 ? run.size : fontSize;
        const float advance = (run.bold || bold) ? TextMetrics::kBoldAdvance : TextMetrics::kAdvance;
        for (size_t i = 0; i < run.text.size();) {
            if (run.text[i] == '\n') {
                lines_.push_back({});
                ++i;
                continue;
            }
            NextCodepoint(run.text, i);
            lines_.back().width += advance * static_cast<float>(size);
            lines_.back().size = std::max(lines_.back().size, size);
        }
    }
    float total = 0;
    for (Line& l : lines_) {
        // A line without characters still takes up height, at the label's size.
        if (l.size == 0) l.size = fontSize;
        total += TextMetrics::kLineHeight * static_cast<float>(l.size);
    }
    const int v = Vertical(alignment), h = Horizontal(alignment);
    // `top` is the upper edge of the current line and moves down as lines pass. For bottom
    // alignment the block's full height is added to rect.y, so the last line ends on the lower
    // edge.
    float top = v == 0 ? rect.yMax() : v == 1 ? rect.center().y + total * 0.5f : rect.y + total;
    size_t line = 0;
    const auto lineStart = [&](size_t l) {
        const float w = lines_[l].width;
        // In a rectangle at x = 100 and 200 wide, a line of width 80 starts at 100, 160 or 220 for
        // left, centre and right. Nothing is wrapped or clipped, so a wider line sticks out.
        return h == 0 ? rect.x : h == 1 ? rect.center().x - w * 0.5f : rect.xMax() - w;
    };
    float x = lineStart(0);
    for (const TextRun& run : runs) {
        const int size = run.size > 0 ? run.size : fontSize;
        const bool b = run.bold || bold;
        const float advance =
            (b ? TextMetrics::kBoldAdvance : TextMetrics::kAdvance) * static_cast<float>(size);
        Color c = color;
        // A run's colour replaces the label's but keeps its alpha as a factor, so coloured words
        // fade together with the rest.
        if (run.hasColor()) c = Color(run.color.r, run.color.g, run.color.b, run.color.a * color.a);
        for (size_t i = 0; i < run.text.size();) {
            if (run.text[i] == '\n') {
                top -= TextMetrics::kLineHeight * static_cast<float>(lines_[line].size);
                ++line;
                x = lineStart(line);
                ++i;
                continue;
            }
            const unsigned cp = NextCodepoint(run.text, i);
            const float lineHeight = TextMetrics::kLineHeight * static_cast<float>(lines_[line].size);
            // Glyphs of this run sit on a cell as tall as the face, centred in the line and on its baseline.
            const float cellTop =
                top - (lineHeight - FontAtlas::FaceSize(static_cast<float>(size), b)) * 0.5f;
            FontAtlas::Glyph g;
            if (font_.Find(cp, b, static_cast<float>(size), g)) {
                // Glyph offsets count down from the cell's top while the screen counts up, so y1
                // gives the lower edge. The v coordinates are swapped to match, with v1 at the
                // bottom.
                const Rect q(x + g.x0, cellTop - g.y1, g.x1 - g.x0, g.y1 - g.y0);
                batch_.Quad(font_.texture(), q, c, g.u0, g.v1, g.u1, g.v0);
            }
            // The pen advances even when no glyph was found, since the first pass counted that
            // character in the line's width.
            x += advance;
        }
    }
}

void UiRenderer::DrawGui(Runtime& runtime, int height) {
    GuiSystem* gui = runtime.FindService<GuiSystem>();
    if (gui == nullptr) return;
    gui->PresentationOrder(guiOrder_);
    const auto draws = gui->draws();
    const float screenH = static_cast<float>(height);
    for (size_t index : guiOrder_) {
        const GuiDraw& d = draws[index];
        // GUI rectangles count y from the top. On a screen 600 high, one at y = 10 and 30 high
        // gets its lower edge at 600 - 10 - 30 = 560.
        const Rect r(d.rect.x, screenH - d.rect.y - d.rect.height, d.rect.width, d.rect.height);
        if (d.kind == GuiDrawKind::Texture) {
            const GpuTexture* t = textures_.Get(d.texture, "sprites");
            if (t == nullptr) continue;
            Rect q = r;
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            const float ta = static_cast<float>(t->width) / static_cast<float>(t->height);
            // A rectangle without height takes the texture's own ratio, which avoids a division by
            // zero; Quad then drops it.
            const float ra = r.height > 0 ? r.width / r.height : ta;
            if (d.scaleMode == ScaleMode::ScaleToFit) {
                if (ra > ta) {
                    q.width = r.height * ta;
                    q.x += (r.width - q.width) * 0.5f;
                } else {
                    q.height = r.width / ta;
                    q.y += (r.height - q.height) * 0.5f;
                }
            } else if (d.scaleMode == ScaleMode::ScaleAndCrop) {
                if (ra > ta) {
                    // Cropping keeps the rectangle and cuts the texture instead. A square texture
                    // in a 200 x 100 rectangle has keep = 1 / 2, so v runs from 0.25 to 0.75 and
                    // the middle half is shown.
                    const float keep = ta / ra;
                    v0 = (1 - keep) * 0.5f, v1 = 1 - v0;
                } else {
                    const float keep = ra / ta;
                    u0 = (1 - keep) * 0.5f, u1 = 1 - u0;
                }
            }
            Color c = d.color;
            if (!d.alphaBlend) c.a = 1;
            batch_.Quad(t->id, q, c, u0, v0, u1, v1);
            continue;
        }
        if (d.kind == GuiDrawKind::Box) {
            const GpuTexture* bg = d.style.normal.background.empty()
                                       ? nullptr
                                       : textures_.Get(d.style.normal.background, "sprites");
            // The default skin's box: a dark translucent panel.
            const Color fill = bg != nullptr ? d.color : Multiply(Color(0.25f, 0.25f, 0.25f, 0.75f), d.color);
            batch_.Quad(bg != nullptr ? bg->id : textures_.white().id, r, fill);
        } else if (!d.style.normal.background.empty()) {
            if (const GpuTexture* bg = textures_.Get(d.style.normal.background, "sprites"))
                batch_.Quad(bg->id, r, d.color);
        }
        // The text comes after the background so that it lies on top.
        if (d.text.empty()) continue;
        const RectOffset& p = d.style.padding;
        // The rectangle is already flipped, so its origin moves by the bottom padding, not the top
        // one.
        const Rect inner(r.x + static_cast<float>(p.left), r.y + static_cast<float>(p.bottom),
                         r.width - static_cast<float>(p.horizontal()),
                         r.height - static_cast<float>(p.vertical()));
        if (d.style.richText && d.text.find_first_of("<&") != std::string::npos) {
            RichText::Parse(d.text, runs_);
        } else {
            // Plain text reuses the run's storage: a label redrawn every frame allocates nothing.
            runs_.resize(1);
            TextRun& run = runs_.front();
            run.text.assign(d.text);
            // An earlier Parse may have left its styling in this run, so bold, size and colour
            // name are reset; size 0 makes DrawRuns use the label's size.
            run.bold = false;
            run.size = 0;
            run.colorName.clear();
        }
        const bool bold =
            d.style.fontStyle == FontStyle::Bold || d.style.fontStyle == FontStyle::BoldAndItalic;
        DrawRuns(runs_, d.style.effectiveFontSize(), bold, d.style.alignment, inner,
                 Multiply(d.style.normal.textColor, d.color));
    }
}

}  // namespace kora::render
