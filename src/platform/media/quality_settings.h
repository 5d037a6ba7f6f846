#pragma once
// Graphics quality of the current runtime: named levels (content/QualitySettings.json, {"names": [...],
// "default": n}; a built-in list when the file is absent), the current level and the anisotropic filtering
// mode. The presenter reads them; headless they are remembered.

#include <string>
#include <vector>

namespace kora {

enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };

struct QualityState {
    QualityState();
    std::vector<std::string> names;
    int level = 0;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
    int changes = 0;  // level changes so far (tests and the presenter's reload check)
};

class QualitySettings {
  public:
    static const std::vector<std::string>& names();
    static int GetQualityLevel();
    // Out-of-range levels are clamped (with a warning), as a settings list may outlive a level table.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static AnisotropicFiltering anisotropicFiltering();
    static void SetAnisotropicFiltering(AnisotropicFiltering mode);
};

}  // namespace kora
