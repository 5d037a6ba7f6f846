#pragma once
// What a navmesh is built for: the agent's size and reach, and the voxel resolution of the build.

namespace kora::nav {

struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;   // highest step an agent walks up
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.2f;        // horizontal voxel size
    float cellHeight = 0.1f;      // vertical voxel size
    float regionMinSize = 4.0f;   // islands smaller than this many cells squared are dropped
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    float detailSampleDistance = 6.0f;  // in cells
    float detailSampleMaxError = 1.0f;  // in cells

    // Empty when usable, else what is wrong.
    const char* Validate() const;
};

}  // namespace kora::nav
