/*
 * Keeps an on/off flag and its checkmark in step. A click goes through Press to SetIsOn, which
 * stores and shows the state before listeners hear of it.
 */
#include "platform/ui/toggle.h"

#include "platform/engine/component_registry.h"

namespace kora {

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn = on;
    ShowState();
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn);
    return true;
}

void Toggle::OnPointerClick(const PointerEventData&) {
    Press();
}

// An authored isOn is loaded straight into the field, past the setters, so the checkmark is
// matched to it here.
void Toggle::Start() {
    ShowState();
}

void Toggle::ShowState() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn ? 1.0f : 0.0f, 0.0f, true);
}

KORA_COMPONENT(Toggle) {
    d.Field("interactable", &Toggle::interactable);
    d.Field("isOn", &Toggle::isOn);
    d.Field("graphic", &Toggle::graphic);
    d.Field("onValueChanged", &Toggle::onValueChanged);
}

}  // namespace kora
