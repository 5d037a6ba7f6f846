#pragma once
// Navigation settings of a scene, from the "navigation" object of the scene file's settings:
//   "navigation": {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45,
//                  "cellSize": 0.2, "cellHeight": 0.1, "maxAgents": 128}
// Every key is optional; a value of the wrong type is reported and its default kept.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/nav/nav_build_settings.h"

namespace kora::nav {

struct NavSceneSettings {
    NavBuildSettings build;
    int maxAgents = 128;
};

// Reads `sceneSettings` (the whole settings object); problems are appended to `warnings`.
NavSceneSettings ReadNavSceneSettings(const nlohmann::json& sceneSettings,
                                      std::vector<std::string>& warnings);

}  // namespace kora::nav
