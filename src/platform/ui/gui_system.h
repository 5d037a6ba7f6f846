#pragma once
// The immediate-mode GUI of one runtime. Each frame's GUI pass starts a fresh draw list; the draws of
// OnGUI hooks are appended in call order and stay readable until the next pass, for tests and for the
// presenter (which draws them in presentation order: higher depth first, call order within a depth).
// GUI state (colour, depth, skin) resets before each component's OnGUI, so one component's settings never
// leak into the next. A draw outside the pass is an error,
// logged once per frame, and dropped. The list reuses its storage from frame to frame.

#include <span>
#include <string_view>
#include <vector>

#include "platform/engine/runtime_system.h"
#include "platform/ui/gui_draw.h"

namespace kora {

class Runtime;

class GuiSystem : public RuntimeSystem {
  public:
    GuiSystem();
    ~GuiSystem() override;
    GuiSystem(const GuiSystem&) = delete;
    GuiSystem& operator=(const GuiSystem&) = delete;
    // The current runtime's; created on first use, joining a pass already under way.
    static GuiSystem& Current();

    std::span<const GuiDraw> draws() const { return {draws_.data(), count_}; }
    // Indices into draws() in the order a presenter paints them.
    void PresentationOrder(std::vector<size_t>& out) const;
    int64_t frame() const { return frame_; }

    Color color = Color::white;
    int depth = 0;
    const GUISkin* skin = nullptr;  // null: the default skin; valid for the pass it was set in
    const GUISkin& activeSkin() const { return skin != nullptr ? *skin : defaultSkin_; }

    // Appends a draw and returns it to fill in; null (and logged) outside the GUI pass.
    GuiDraw* Add(GuiDrawKind kind, const Rect& rect);

    void OnBeginGUI() override;
    void OnEndGUI() override;
    void OnComponentGUI(Component& component) override;

  private:
    void BeginPass();
    void JoinPassIfNew();
    Runtime& runtime_;
    std::vector<GuiDraw> draws_;
    size_t count_ = 0;
    int64_t frame_ = -1;         // frame of the last pass begun
    int64_t createdFrame_ = -1;  // a system made during a pass (first GUI call) joins that pass
    int64_t endedFrame_ = -1;
    int64_t complainedFrame_ = -1;
    GUISkin defaultSkin_;
};

}  // namespace kora
