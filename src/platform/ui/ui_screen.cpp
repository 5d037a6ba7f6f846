/*
 * Finds the current runtime's screen and updates its size.
 */
#include "platform/ui/ui_screen.h"

#include "platform/engine/runtime.h"

namespace kora {

UiScreen& UiScreen::Current() {
    return Runtime::Get().Service<UiScreen>();
}

void UiScreen::SetSize(float width, float height) {
    // The negated form also refuses NaN, for which every >= is false.
    if (!(width >= 1.0f) || !(height >= 1.0f)) return;
    width_ = width;
    height_ = height;
}

}  // namespace kora
