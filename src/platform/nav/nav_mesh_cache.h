#pragma once
// Built navmeshes on disk, one file per key. A file is written to a temporary name and renamed, and carries
// its key, size and checksum, so a torn or stale file is detected and rebuilt instead of loaded.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kora::nav {

class NavMeshCache {
  public:
    explicit NavMeshCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

    // False when there is no entry; false with `problem` set when the entry exists but is damaged.
    bool Load(uint64_t key, std::vector<uint8_t>& data, std::string& problem) const;
    bool Store(uint64_t key, const std::vector<uint8_t>& data, std::string& error) const;

    std::filesystem::path PathFor(uint64_t key) const;
    const std::filesystem::path& directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
};

}  // namespace kora::nav
