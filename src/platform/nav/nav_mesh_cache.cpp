/*
 * Stores built navmeshes as files named by key and reads them back. A file is a fixed header
 * followed by the raw tile bytes, and Load checks the header fields, then the length, then the
 * checksum before it reports success. Store writes the same layout to a temporary file and renames
 * it into place. Failures come back as false with a message; a missing file leaves the message
 * empty.
 */
#include "platform/nav/nav_mesh_cache.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include <unistd.h>

#include "platform/nav/nav_mesh_key.h"

namespace kora::nav {

namespace {
constexpr char kMagic[4] = {'K', 'N', 'A', 'V'};
// Load rejects any other number, so raise this when the header or the data layout changes.
constexpr uint32_t kFileFormat = 1;
// Far above any map's navmesh; stops a damaged size field from asking for gigabytes.
constexpr uint64_t kMaxDataSize = uint64_t{256} << 20;

// Written and read as raw memory, so field order, sizes and byte order are part of the file
// format.
struct FileHeader {
    char magic[4];
    uint32_t format;
    uint64_t key;
    uint64_t size;
    uint64_t checksum;
};
}  // namespace

// Sixteen hex digits padded with zeros: key 255 gives 00000000000000ff.navmesh. That is 24
// characters and a terminator, within the buffer.
std::filesystem::path NavMeshCache::PathFor(uint64_t key) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return directory_ / name;
}

bool NavMeshCache::Load(uint64_t key, std::vector<uint8_t>& data, std::string& problem) const {
    problem.clear();
    data.clear();
    std::ifstream in(PathFor(key), std::ios::binary);
    if (!in) return false;
    FileHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        problem = "header is truncated";
        return false;
    }
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.format != kFileFormat) {
        problem = "not a navmesh cache file of this version";
        return false;
    }
    // Catches an intact file that was copied or renamed to another key's name.
    if (h.key != key) {
        problem = "key does not match its file name";
        return false;
    }
    if (h.size == 0 || h.size > kMaxDataSize) {
        problem = "size field is out of range";
        return false;
    }
    // The size was bounded above, before it decides an allocation. From here on a failure also
    // clears data, so callers get no partial mesh.
    data.resize(static_cast<size_t>(h.size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(h.size))) {
        data.clear();
        problem = "data is truncated";
        return false;
    }
    if (HashBytes(data.data(), data.size()) != h.checksum) {
        data.clear();
        problem = "checksum does not match";
        return false;
    }
    return true;
}

bool NavMeshCache::Store(uint64_t key, const std::vector<uint8_t>& data, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        error = "cannot create " + directory_.string() + ": " + ec.message();
        return false;
    }
    std::filesystem::path target = PathFor(key);
    // A name of this process and thread, so two writers of one key never share a temporary file.
    std::filesystem::path temp = target;
    temp += "." + std::to_string(::getpid()) + "-" +
            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".tmp";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        FileHeader h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.format = kFileFormat;
        h.key = key;
        h.size = data.size();
        h.checksum = HashBytes(data.data(), data.size());
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Flushing brings out write errors, such as a full disk, before the stream is tested.
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // The temporary file is in the target's directory, so the rename stays on one file system and
    // replaces an older entry in a single step.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        // The message is built before the clean-up, because remove overwrites ec.
        error = "cannot rename " + temp.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace kora::nav
