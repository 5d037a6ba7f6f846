/*
 * Remembers the starting colours of a shape's graphics, so that after SetColor has tinted them
 * SetDefaultColors can fade them back.
 */
#include "player/crosshair_info.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_COMPONENT(gx_UCrosshairInfo) {
    d.Field("isStatic", &gx_UCrosshairInfo::isStatic);
    d.Field("NormalScaleAmount", &gx_UCrosshairInfo::NormalScaleAmount);
    d.Field("OnFireScaleAmount", &gx_UCrosshairInfo::OnFireScaleAmount);
    d.Field("OnAimScaleAmount", &gx_UCrosshairInfo::OnAimScaleAmount);
    d.Field("m_Graphics", &gx_UCrosshairInfo::m_Graphics);
}

void gx_UCrosshairInfo::Start() {
    defaultsColors.clear();
    // An empty reference still gets a white entry, which keeps both lists aligned by index.
    for (const Ref<Graphic>& g : m_Graphics)
        defaultsColors.push_back(g.get() != nullptr ? g.get()->color : Color::white);
}

void gx_UCrosshairInfo::SetColor(Color c, float speed) {
    for (const Ref<Graphic>& g : m_Graphics)
        if (Graphic* graphic = g.get()) graphic->CrossFadeColor(c, speed, true);
}

void gx_UCrosshairInfo::SetDefaultColors(float speed) {
    // Bounded by both lists: before Start has filled the colours, or for graphics added after it,
    // nothing is faded.
    for (size_t i = 0; i < m_Graphics.size() && i < defaultsColors.size(); ++i)
        if (Graphic* graphic = m_Graphics[i].get()) graphic->CrossFadeColor(defaultsColors[i], speed, true);
}

}  // namespace kora
