/*
 * Keeps a selected index, the caption that shows it and the open state of a list in step. Index
 * changes go through Clamp and then RefreshShownValue, and only SetValue notifies listeners.
 * Select is the path for a choice from the open list and ends in SetValue.
 */
#include "platform/ui/dropdown.h"

#include "platform/engine/component_registry.h"

namespace kora {

int Dropdown::Clamp(int index) const {
    // With no options the index is 0, which names no entry, so readers must check for emptiness
    // first.
    if (options.empty()) return 0;
    return Mathf::Clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
        options.push_back(OptionData{t, {}});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Resets the index without invoking onValueChanged.
    value = 0;
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    index = Clamp(index);
    if (index == value) {
        // The caption is refreshed even when the index stays the same, since the option's text may
        // have changed.
        RefreshShownValue();
        return;
    }
    value = index;
    // The caption is updated before listeners run, so they see the new text.
    RefreshShownValue();
    onValueChanged.Invoke(value);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value = Clamp(index);
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* caption = captionText.get();
    if (caption == nullptr) return;
    // Clamps again because `value` and `options` are public and may have been changed directly.
    caption->text = options.empty() ? std::string() : options[Clamp(value)].text;
}

void Dropdown::Show() {
    if (IsInteractable() && !options.empty()) expanded_ = true;
}

void Dropdown::Hide() {
    expanded_ = false;
}

bool Dropdown::Select(int index) {
    // Refuses before any state changes, so an index out of range leaves the list open.
    if (!expanded_ || !IsInteractable() || index < 0 || index >= static_cast<int>(options.size()))
        return false;
    Hide();
    SetValue(index);
    return true;
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (expanded_)
        Hide();
    else
        Show();
}

void Dropdown::Start() {
    // A loaded value may lie outside the options; it is corrected without notifying.
    value = Clamp(value);
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // Closes the list so that it is not still open when the dropdown is enabled again.
    Hide();
}

KORA_STRUCT(OptionData) {
    d.Field("text", &OptionData::text);
    d.Field("image", &OptionData::image);
}

KORA_COMPONENT(Dropdown) {
    d.Field("interactable", &Dropdown::interactable);
    d.Field("options", &Dropdown::options);
    d.Field("value", &Dropdown::value);
    d.Field("captionText", &Dropdown::captionText);
    d.Field("onValueChanged", &Dropdown::onValueChanged);
}

}  // namespace kora
