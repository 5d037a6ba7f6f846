/*
 * Turns the "navigation" object of a scene's settings into a NavSceneSettings, starting from the
 * defaults and overwriting only what is present and acceptable. Problems become warnings, so the
 * caller gets a complete set of settings even from bad input. A missing object is normal and gives
 * the defaults without a warning.
 */
#include "platform/nav/nav_scene_settings.h"

namespace kora::nav {

namespace {
constexpr int kMaxAgentsLimit = 1024;

// On entry `out` holds the default, which is why the warning can name the value being kept.
void ReadFloat(const nlohmann::json& nav, const char* key, float& out, std::vector<std::string>& warnings) {
    auto it = nav.find(key);
    if (it == nav.end()) return;
    if (!it->is_number()) {
        warnings.push_back(std::string("navigation.") + key + ": expected a number, keeping " +
                           std::to_string(out));
        return;
    }
    out = it->get<float>();
}
}  // namespace

NavSceneSettings ReadNavSceneSettings(const nlohmann::json& sceneSettings,
                                      std::vector<std::string>& warnings) {
    NavSceneSettings s;
    if (!sceneSettings.is_object()) return s;
    auto it = sceneSettings.find("navigation");
    if (it == sceneSettings.end()) return s;
    if (!it->is_object()) {
        warnings.push_back("navigation: expected an object, using the default agent");
        return s;
    }
    const nlohmann::json& nav = *it;
    ReadFloat(nav, "agentRadius", s.build.agentRadius, warnings);
    ReadFloat(nav, "agentHeight", s.build.agentHeight, warnings);
    ReadFloat(nav, "agentClimb", s.build.agentMaxClimb, warnings);
    ReadFloat(nav, "agentSlope", s.build.agentMaxSlope, warnings);
    ReadFloat(nav, "cellSize", s.build.cellSize, warnings);
    ReadFloat(nav, "cellHeight", s.build.cellHeight, warnings);
    if (auto m = nav.find("maxAgents"); m != nav.end()) {
        // The type test comes first so that get runs on integers only; 128.0 is a float to the
        // JSON library and is refused. Comparing in 64 bits matters: 4294967297 is rejected here,
        // while narrowed to int first it could pass as 1.
        if (!m->is_number_integer() || m->get<int64_t>() < 1 || m->get<int64_t>() > kMaxAgentsLimit)
            warnings.push_back("navigation.maxAgents: expected a whole number from 1 to " +
                               std::to_string(kMaxAgentsLimit) + ", keeping " + std::to_string(s.maxAgents));
        else
            s.maxAgents = m->get<int>();
    }
    // Catches misspelled keys, which would otherwise leave a default in place silently. The
    // comparison is case-sensitive, and a key newly read above must be added to this list too.
    for (auto entry = nav.begin(); entry != nav.end(); ++entry) {
        static const char* known[] = {"agentRadius", "agentHeight", "agentClimb", "agentSlope",
                                      "cellSize",    "cellHeight",  "maxAgents"};
        bool found = false;
        for (const char* k : known)
            found = found || entry.key() == k;
        if (!found) warnings.push_back("navigation." + entry.key() + ": unknown key, ignored");
    }
    return s;
}

}  // namespace kora::nav
