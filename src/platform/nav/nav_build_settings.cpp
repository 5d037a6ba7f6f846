/*
 * Checks navmesh build settings group by group and returns a fixed message for the first problem,
 * so a later one shows only once the earlier ones are solved.
 */
#include "platform/nav/nav_build_settings.h"

#include <cmath>

namespace kora::nav {

namespace {
bool Positive(float v) {
    // The finite test is what turns away infinity; NaN would already fail the comparison.
    return std::isfinite(v) && v > 0.0f;
}
}  // namespace

const char* NavBuildSettings::Validate() const {
    if (!Positive(agentRadius)) return "agent radius must be positive";
    if (!Positive(agentHeight)) return "agent height must be positive";
    if (!std::isfinite(agentMaxClimb) || agentMaxClimb < 0.0f) return "agent climb must not be negative";
    // Both ends are excluded: 0 and 90 are refused, 89 passes.
    if (!std::isfinite(agentMaxSlope) || agentMaxSlope <= 0.0f || agentMaxSlope >= 90.0f)
        return "agent slope must be between 0 and 90 degrees";
    if (!Positive(cellSize) || !Positive(cellHeight)) return "cell size and height must be positive";
    if (!std::isfinite(regionMinSize) || !std::isfinite(regionMergeSize) || regionMinSize < 0.0f ||
        regionMergeSize < 0.0f)
        return "region sizes must not be negative";
    if (!std::isfinite(edgeMaxLength) || edgeMaxLength < 0.0f || !Positive(edgeMaxError))
        return "edge limits must be positive";
    if (!std::isfinite(detailSampleDistance) || !std::isfinite(detailSampleMaxError) ||
        detailSampleDistance < 0.0f || detailSampleMaxError < 0.0f)
        return "detail sampling must not be negative";
    // Usable settings give a null pointer, not an empty string, so callers must test for null
    // before reading the text.
    return nullptr;
}

}  // namespace kora::nav
