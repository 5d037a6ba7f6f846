#pragma once
// The cache key of a navmesh: a 64-bit hash of the geometry, the build settings and the build format, so a
// change to any of them misses the cache instead of loading a stale mesh.

#include <cstddef>
#include <cstdint>

#include "platform/nav/nav_build_settings.h"
#include "platform/nav/nav_geometry.h"

namespace kora::nav {

uint64_t NavMeshKey(const NavGeometry& geometry, const NavBuildSettings& settings);
// FNV-1a over raw bytes, continuing from `seed`.
uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 14695981039346656037ull);

}  // namespace kora::nav
