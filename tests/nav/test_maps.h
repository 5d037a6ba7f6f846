#pragma once
// Hand-made geometry for the navigation tests. Floors have their top at y = 0.

#include <cmath>

#include "platform/nav/nav_geometry.h"

namespace kora::nav::test {

// A 20 x 20 floor.
inline NavGeometry OpenFloor() {
    NavGeometry g;
    g.AddBox({0, -0.1f, 0}, {20, 0.2f, 20});
    return g;
}

// The open floor with a wall across x = 0 from z = -6 to z = 6.
inline NavGeometry FloorWithWall() {
    NavGeometry g = OpenFloor();
    g.AddBox({0, 1.5f, 0}, {0.4f, 3, 12});
    return g;
}

// Two floors, x in [-10, -1] and [1, 10], with a 2 m gap between.
inline NavGeometry TwoFloorsWithGap() {
    NavGeometry g;
    g.AddBox({-5.5f, -0.1f, 0}, {9, 0.2f, 10});
    g.AddBox({5.5f, -0.1f, 0}, {9, 0.2f, 10});
    return g;
}

// A floor for x < 0 and a raised platform of `height` for x >= 0.
inline NavGeometry FloorAndStep(float height) {
    NavGeometry g;
    g.AddBox({-5, -0.1f, 0}, {10, 0.2f, 8});
    g.AddBox({5, height / 2 - 0.1f, 0}, {10, height + 0.2f, 8});
    return g;
}

// A floor, a ramp rising at `degrees` over 4 m of run along +x, then a platform at the ramp's top.
inline NavGeometry FloorRampPlatform(float degrees) {
    const float run = 4.0f;
    const float top = run * std::tan(degrees * 3.14159265f / 180.0f);
    NavGeometry g;
    g.AddBox({-5, -0.1f, 0}, {10, 0.2f, 6});
    g.AddQuad({0, 0, -3}, {0, 0, 3}, {run, top, 3}, {run, top, -3});
    g.AddBox({run + 5, top - 0.1f, 0}, {10, 0.2f, 6});
    return g;
}

// A 300 m corridor with crates on alternate sides every 3 m: paths along it cross hundreds of polygons.
inline NavGeometry LongSlalom() {
    NavGeometry g;
    g.AddBox({0, -0.1f, 0}, {300, 0.2f, 6});
    for (int i = 0; i < 94; ++i)
        g.AddBox({-140.0f + 3.0f * i, 0.5f, (i % 2) ? 1.6f : -1.6f}, {0.6f, 1, 2.5f});
    return g;
}

}  // namespace kora::nav::test
