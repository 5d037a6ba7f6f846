#pragma once
// A text in the world (a timer over a beacon): the presenter draws it over the screen camera's picture at its
// object's position, facing the viewer, smaller with distance, under the screen UI. Headless it is data, and
// PlaceOn says where a camera shows it. `text` is stored as written, rich tags included; text that comes from
// players is embedded through RichText::Escape.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/ui/gui_style.h"
#include "platform/ui/rich_text.h"

namespace kora {

class Camera;

class WorldText : public Component {
  public:
    static constexpr int kMinFontSize = 6;  // smaller than this is not drawn
    static constexpr int kMaxFontSize = 200;

    std::string text;
    float characterSize = 0.5f;  // height of a line in world units
    Color color = Color::white;
    bool bold = false;
    float maxDistance = 0;  // beyond it the label is not drawn; 0: no limit

    struct Placement {
        Vector2 screen;  // pixels, origin bottom-left
        int fontSize = 0;
    };
    // Where `camera` shows the label; false when it is behind the camera, beyond maxDistance or too small.
    bool PlaceOn(const Camera& camera, Placement& out) const;

    // Parsed on demand when the text changed.
    const std::vector<TextRun>& runs() const;

  private:
    mutable std::vector<TextRun> runs_;
    mutable std::string parsed_;
    mutable bool parsedOnce_ = false;
};

}  // namespace kora
