#pragma once
// Application facts and requests of the current runtime.

#include <string>

namespace kora {

struct ApplicationState {
    std::string companyName = "Kora Games";
    std::string productName = "Kora";
    std::string version = KORA_VERSION;
    int targetFrameRate = 60;
    bool quitRequested = false;
    bool isQuitting = false;
};

class Application {
  public:
    static const std::string& companyName();
    static const std::string& productName();
    static const std::string& version();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // Asks the host to stop after this frame; the executables honour it, tests read it.
    static void Quit();
    static bool quitRequested();
    static std::string persistentDataPath();
};

}  // namespace kora
