/*
 * Records the GUI draws of one frame and sorts them for painting. A pass begins by resetting the
 * count and state, Add appends while the pass is open, and OnEndGUI closes it. Frame numbers mark
 * which pass is open, ended or already complained about.
 */
#include "platform/ui/gui_system.h"

#include <algorithm>
#include <numeric>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

GuiSystem::GuiSystem() : runtime_(Runtime::Get()), createdFrame_(runtime_.time().frameCount) {
    runtime_.AddSystem(this);
}

GuiSystem::~GuiSystem() {
    runtime_.RemoveSystem(this);
}

GuiSystem& GuiSystem::Current() {
    GuiSystem& gui = Runtime::Get().Service<GuiSystem>();
    gui.JoinPassIfNew();
    return gui;
}

void GuiSystem::JoinPassIfNew() {
    // Made by a GUI call inside this frame's pass, after the pass had begun without it.
    const int64_t now = runtime_.time().frameCount;
    // Joins only in the creation frame and only before the pass has ended, since BeginPass would
    // otherwise wipe recorded draws.
    if (frame_ != now && createdFrame_ == now && runtime_.inFrame() && endedFrame_ != now) BeginPass();
}

void GuiSystem::BeginPass() {
    count_ = 0;
    color = Color::white;
    depth = 0;
    skin = nullptr;
    frame_ = runtime_.time().frameCount;
}

void GuiSystem::OnBeginGUI() {
    BeginPass();
}

void GuiSystem::OnComponentGUI(Component& /*component*/) {
    color = Color::white;
    depth = 0;
    skin = nullptr;
}

void GuiSystem::OnEndGUI() {
    endedFrame_ = runtime_.time().frameCount;
    skin = nullptr;  // skins belong to the components that set them
}

GuiDraw* GuiSystem::Add(GuiDrawKind kind, const Rect& rect) {
    const int64_t now = runtime_.time().frameCount;
    // Open means begun in this frame and not yet ended.
    if (frame_ != now || endedFrame_ == now) {
        if (complainedFrame_ != now) {
            complainedFrame_ = now;
            Debug::LogError("GUI: draw calls are only recorded inside OnGUI; dropped");
        }
        return nullptr;
    }
    // Slots past count_ are left from earlier passes and reused. Growing may move the list, so a
    // returned pointer holds only until the next Add.
    if (count_ == draws_.size()) draws_.emplace_back();
    GuiDraw& d = draws_[count_++];
    d.kind = kind;
    d.rect = rect;
    d.text.clear();
    d.texture.clear();
    d.color = color;
    d.depth = depth;
    d.scaleMode = ScaleMode::StretchToFill;
    d.alphaBlend = true;
    return &d;
}

void GuiSystem::PresentationOrder(std::vector<size_t>& out) const {
    out.resize(count_);
    std::iota(out.begin(), out.end(), size_t{0});
    // Stability keeps call order within a depth: depths 0, -600, 0 give the order 0, 2, 1.
    std::stable_sort(out.begin(), out.end(),
                     [this](size_t a, size_t b) { return draws_[a].depth > draws_[b].depth; });
}

}  // namespace kora
