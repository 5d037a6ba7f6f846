/*
 * Serves the screen size and dpi from a ScreenState held by the runtime, reached through state().
 */
#include "platform/media/screen.h"

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

ScreenState& Screen::state() {
    return Runtime::Get().Service<ScreenState>();
}
int Screen::width() {
    return state().width;
}
int Screen::height() {
    return state().height;
}
float Screen::dpi() {
    return state().dpi;
}

void Screen::SetResolution(int width, int height) {
    // Both sizes are checked before either is stored, so a refused call such as 0x720 leaves the
    // old size whole.
    if (width < 1 || height < 1) {
        Debug::LogWarning(Format("Screen.SetResolution: {0}x{1} is not a screen size", width, height));
        return;
    }
    state().width = width;
    state().height = height;
}

}  // namespace kora
