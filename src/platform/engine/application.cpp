/*
 * Forwards each query and request to the ApplicationState of the current runtime, so a runtime
 * must exist before any of it is called. Setters only store a value or raise a flag there; whoever
 * runs the frames has to act on it.
 */
#include "platform/engine/application.h"

#include <cstdlib>
#include <filesystem>

#include "platform/engine/runtime.h"

namespace kora {

const std::string& Application::companyName() {
    return Runtime::Get().application().companyName;
}
const std::string& Application::productName() {
    return Runtime::Get().application().productName;
}
const std::string& Application::version() {
    return Runtime::Get().application().version;
}
int Application::targetFrameRate() {
    return Runtime::Get().application().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    Runtime::Get().application().targetFrameRate = fps;
}
void Application::Quit() {
    Runtime::Get().application().quitRequested = true;
}
bool Application::quitRequested() {
    return Runtime::Get().application().quitRequested;
}

// Takes XDG_DATA_HOME, then HOME, then the temp folder, counting an empty variable as unset.
// HOME=/home/u with product name "Kora" gives /home/u/.local/share/Kora. The folder itself is not
// created.
std::string Application::persistentDataPath() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x != nullptr && *x != '\0') {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
        base = std::filesystem::path(h) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return (base / productName()).string();
}

}  // namespace kora
