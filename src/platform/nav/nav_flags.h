#pragma once
// Areas and their query flags. An area mask bit n admits polygons of area n; the map has one area,
// "Walkable" (0), so mask 1 and the all-areas mask both find it.

#include <cstdint>

namespace kora::nav {

constexpr unsigned char kWalkableArea = 0;
constexpr uint16_t AreaFlag(unsigned char area) {
    return static_cast<uint16_t>(1u << area);
}
// Detour filters on 16 flag bits; higher mask bits name no area.
constexpr uint16_t FlagsForMask(int areaMask) {
    return static_cast<uint16_t>(areaMask & 0xffff);
}

}  // namespace kora::nav
