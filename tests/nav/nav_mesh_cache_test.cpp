/*
 * Loads meshes through a disk cache in a temporary directory and checks when an entry is used,
 * rebuilt or refused. The report of each load gives the key, which depends on geometry and build
 * settings, whether the mesh came from the cache, and any warnings. The usual course is to load
 * once to fill the cache, change the settings, the triangle order or the stored bytes, then load
 * again and compare the reports. A cache problem costs a warning and a rebuild, not the mesh.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_mesh_loader.h"
#include "temp_dir.h"
#include "test_maps.h"

namespace kora::nav {
namespace {

std::vector<char> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(NavMeshLoader, SecondLoadComesFromTheCache) {
    test::TempDir dir;
    // Neither directory exists yet, so storing the first mesh has to create both levels.
    NavMeshCache cache(dir.path() / "nested" / "cache");
    NavGeometry g = test::FloorWithWall();
    NavLoadReport first, second;
    auto built = NavMeshLoader::Load(g, {}, &cache, first);
    ASSERT_TRUE(built) << first.message;
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(first.warnings.empty()) << first.warnings;
    EXPECT_TRUE(std::filesystem::exists(cache.PathFor(first.key)));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(cache.directory())) {
        ++files;
        EXPECT_EQ(entry.path().extension(), ".navmesh") << "no temporary file is left behind";
    }
    EXPECT_EQ(files, 1);

    auto cached = NavMeshLoader::Load(g, {}, &cache, second);
    ASSERT_TRUE(cached) << second.message;
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.key, first.key);
    EXPECT_EQ(cached->polygonCount(), built->polygonCount());
    // The cached mesh must give the very same corners, compared exactly and without tolerance,
    // since it should hold the same data as the built one.
    NavMeshPath a, b;
    ASSERT_TRUE(built->CalculatePath({-5, 0, 0}, {5, 0, 0}, -1, a));
    ASSERT_TRUE(cached->CalculatePath({-5, 0, 0}, {5, 0, 0}, -1, b));
    ASSERT_EQ(a.corners.size(), b.corners.size());
    for (size_t i = 0; i < a.corners.size(); ++i)
        EXPECT_EQ(a.corners[i], b.corners[i]);

    // The geometry is unchanged, so only the agent radius can make the key differ. A key without
    // the settings would return a mesh cut for a narrower agent.
    NavBuildSettings wider;
    wider.agentRadius = 0.8f;
    NavLoadReport third;
    ASSERT_TRUE(NavMeshLoader::Load(g, wider, &cache, third));
    EXPECT_FALSE(third.fromCache) << "other settings miss the cache";
    EXPECT_NE(third.key, first.key);
}

// Colliders come back in another order on a reload; the same triangles must find the same entry.
TEST(NavMeshLoader, TriangleOrderDoesNotMatter) {
    test::TempDir dir;
    NavMeshCache cache(dir.path());
    NavGeometry g = test::FloorWithWall();
    NavLoadReport first;
    ASSERT_TRUE(NavMeshLoader::Load(g, {}, &cache, first));

    NavGeometry shuffled;
    shuffled.vertices.assign(g.vertices.rbegin(), g.vertices.rend());  // vertex i moves to n - 1 - i
    const int n = static_cast<int>(g.vertices.size());
    // t is one past the triangle's last corner, so its corners are t - 3, t - 2 and t - 1, pushed
    // as second, third, first. With n = 10, the triangle 0, 1, 2 becomes 8, 7, 9.
    for (size_t t = g.indices.size(); t >= 3; t -= 3) {
        // Triangles in reverse order, each starting at its next corner (same winding).
        shuffled.indices.push_back(n - 1 - g.indices[t - 2]);
        shuffled.indices.push_back(n - 1 - g.indices[t - 1]);
        shuffled.indices.push_back(n - 1 - g.indices[t - 3]);
    }
    NavLoadReport second;
    ASSERT_TRUE(NavMeshLoader::Load(shuffled, {}, &cache, second));
    EXPECT_EQ(second.key, first.key);
    EXPECT_TRUE(second.fromCache);

    NavGeometry flipped = g;
    // Swapping two corners reverses the winding, while the rotation above keeps it. A key that
    // simply sorted the corners of a triangle would miss this change.
    std::swap(flipped.indices[0], flipped.indices[1]);  // one triangle turned over is other geometry
    NavLoadReport third;
    ASSERT_TRUE(NavMeshLoader::Load(flipped, {}, &cache, third));
    EXPECT_NE(third.key, first.key);
}

TEST(NavMeshLoader, DamagedEntriesAreRebuiltAndReplaced) {
    test::TempDir dir;
    NavMeshCache cache(dir.path());
    NavGeometry g = test::OpenFloor();
    NavLoadReport report;
    ASSERT_TRUE(NavMeshLoader::Load(g, {}, &cache, report));
    const auto file = cache.PathFor(report.key);
    const std::vector<char> good = ReadFile(file);
    // The damage below cuts at byte 10 and at the middle, so the entry must be long enough for
    // these to be different places.
    ASSERT_GT(good.size(), 64u);

    std::vector<char> flipped = good;
    // XOR with a value other than zero changes the byte whatever it held, while the file keeps its
    // length.
    flipped[good.size() / 2] ^= 0x5a;
    std::vector<char> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<char> headerOnly(good.begin(), good.begin() + 10);
    std::vector<char> foreign = good;
    foreign[0] = 'X';
    struct Case {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {{"flipped byte", flipped},
                 {"truncated", truncated},
                 {"short header", headerOnly},
                 {"foreign file", foreign}};
    for (const Case& c : cases) {
        WriteFile(file, c.bytes);
        NavLoadReport damaged;
        auto mesh = NavMeshLoader::Load(g, {}, &cache, damaged);
        ASSERT_TRUE(mesh) << c.name << ": " << damaged.message;
        EXPECT_FALSE(damaged.fromCache) << c.name;
        EXPECT_NE(damaged.warnings.find("damaged"), std::string::npos) << c.name << ": " << damaged.warnings;
        NavLoadReport again;
        // This load also shows that the entry is good again, which the next case and the copy
        // after the loop start from.
        ASSERT_TRUE(NavMeshLoader::Load(g, {}, &cache, again)) << c.name;
        EXPECT_TRUE(again.fromCache) << c.name << ": the rebuilt mesh replaced the damaged entry";
    }

    // An entry stored under another key is not taken for this one.
    std::filesystem::copy_file(file, cache.PathFor(report.key + 1));
    // The copy is intact but was stored for report.key, so reading it as key + 1 must fail with a
    // reason. A key with no file is a plain miss: it fails too, but the reason left by the call
    // before must be cleared.
    std::vector<uint8_t> data;
    std::string problem;
    EXPECT_FALSE(cache.Load(report.key + 1, data, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(cache.Load(report.key + 2, data, problem)) << "no entry";
    EXPECT_TRUE(problem.empty());
}

TEST(NavMeshLoader, UnwritableCacheStillGivesAMesh) {
    test::TempDir dir;
    // TempDir only names a path, so the directory has to be made before a file can go into it.
    std::filesystem::create_directories(dir.path());
    const auto blocker = dir.path() / "file";
    WriteFile(blocker, {'x'});
    NavMeshCache cache(blocker / "cache");  // a directory under a regular file cannot be made
    NavLoadReport report;
    auto mesh = NavMeshLoader::Load(test::OpenFloor(), {}, &cache, report);
    ASSERT_TRUE(mesh) << report.message;
    EXPECT_NE(report.warnings.find("not cached"), std::string::npos) << report.warnings;
}

TEST(NavMeshLoader, NoGeometryIsNoMeshWithAReason) {
    test::TempDir dir;
    NavMeshCache cache(dir.path());
    NavLoadReport report;
    EXPECT_FALSE(NavMeshLoader::Load(NavGeometry{}, {}, &cache, report));
    EXPECT_EQ(report.outcome, NavBuildResult::Outcome::NoGeometry);
    EXPECT_FALSE(report.message.empty());
    // The directory is still absent after the load, so the cache must not create it before there
    // is a mesh to store.
    EXPECT_FALSE(std::filesystem::exists(dir.path())) << "nothing is written for no geometry";
}

}  // namespace
}  // namespace kora::nav
