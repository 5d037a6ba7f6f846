/*
 * Turns static GUI calls into records and state changes on the current runtime's GuiSystem. Draw
 * calls ask Add for a slot and fill in the rest, while colour, depth and skin are stored there and
 * picked up by later draws. Nothing is painted here.
 */
#include "platform/ui/gui.h"

#include "platform/engine/log.h"
#include "platform/ui/gui_system.h"

namespace kora {

namespace {
// Copies text and style into the record, so the caller's may go away after the call. Add returns
// null outside the GUI pass, and the draw is then dropped.
void Text(GuiDrawKind kind, const Rect& rect, std::string_view text, const GUIStyle& style) {
    if (GuiDraw* d = GuiSystem::Current().Add(kind, rect)) {
        d->text.assign(text);
        d->style = style;
    }
}
}  // namespace

void GUI::Label(const Rect& rect, std::string_view text) {
    Text(GuiDrawKind::Label, rect, text, GuiSystem::Current().activeSkin().label);
}

void GUI::Label(const Rect& rect, std::string_view text, const GUIStyle& style) {
    Text(GuiDrawKind::Label, rect, text, style);
}

void GUI::Box(const Rect& rect, std::string_view text) {
    Text(GuiDrawKind::Box, rect, text, GuiSystem::Current().activeSkin().box);
}

void GUI::Box(const Rect& rect, std::string_view text, const GUIStyle& style) {
    Text(GuiDrawKind::Box, rect, text, style);
}

void GUI::DrawTexture(const Rect& rect, std::string_view texture, ScaleMode scaleMode, bool alphaBlend) {
    // Checked before Add, so a nameless texture takes no slot in the draw list.
    if (texture.empty()) {
        Debug::LogError("GUI: DrawTexture without a texture; skipped");
        return;
    }
    if (GuiDraw* d = GuiSystem::Current().Add(GuiDrawKind::Texture, rect)) {
        d->texture.assign(texture);
        d->scaleMode = scaleMode;
        d->alphaBlend = alphaBlend;
    }
}

Color GUI::color() {
    return GuiSystem::Current().color;
}
void GUI::SetColor(Color color) {
    GuiSystem::Current().color = color;
}
int GUI::depth() {
    return GuiSystem::Current().depth;
}
void GUI::SetDepth(int depth) {
    GuiSystem::Current().depth = depth;
}
const GUISkin& GUI::skin() {
    return GuiSystem::Current().activeSkin();
}
// Keeps the pointer, not a copy; null brings back the default skin.
void GUI::SetSkin(const GUISkin* skin) {
    GuiSystem::Current().skin = skin;
}

}  // namespace kora
