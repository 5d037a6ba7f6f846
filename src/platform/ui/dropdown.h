#pragma once
// A choice among text options. A click opens or closes the list; choosing (Select, or SetValue from code)
// sets the value, closes the list and shows the option's text in the caption.

#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace kora {

struct OptionData {
    std::string text;
    std::string image;  // sprite name
};

class Dropdown : public Selectable, public PointerClickHandler {
  public:
    std::vector<OptionData> options;
    int value = 0;
    Ref<Text> captionText;
    UIEvent<int> onValueChanged;

    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    void ClearOptions();
    // Clamped to the options; notifies when it changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();

    bool isExpanded() const { return expanded_; }
    void Show();
    void Hide();
    // What a player's tap on option `index` of the open list does; false when closed or out of range.
    bool Select(int index);

    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;
    void OnDisable() override;

  private:
    int Clamp(int index) const;
    bool expanded_ = false;
};

}  // namespace kora
