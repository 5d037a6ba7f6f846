/*
 * Loads scenes from a content folder that belongs to these tests and checks how their settings and
 * mesh files show up in physics queries. Rejected entries are recognised by the captured log,
 * which Logged searches by level and text. Each test opens a Runtime::Scope before it loads a
 * scene or calls the static Physics functions.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace kora::test {
namespace {

RuntimeOptions OwnContent() {
    RuntimeOptions o = MapOptions("settings");
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/tests/physics/content");
    return o;
}

// The level must match exactly and the text may sit anywhere in the line, so an error does not
// satisfy a search for a warning.
bool Logged(Runtime& runtime, LogLevel level, std::string_view text) {
    for (const LogLine& line : runtime.log().captured()) {
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(SceneSettings, GravityAndLayerPairsLastForTheirSceneAndBadEntriesAreReported) {
    Runtime runtime(OwnContent());
    Runtime::Scope scope(runtime);
    int water = LayerMask::NameToLayer("Water");
    ASSERT_TRUE(runtime.scenes().LoadSceneNow("LowGravity"));
    EXPECT_NEAR(Physics::gravity().y, -5, 1e-6f);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, water));
    EXPECT_TRUE(Logged(runtime, LogLevel::Warning, "ignoreLayerCollisions entries"));
    EXPECT_TRUE(Logged(runtime, LogLevel::Warning, "unknown layer"));

    // The second scene loads in the same runtime, which shows that the gravity of -5 and the
    // ignored pair do not leak into it.
    ASSERT_TRUE(runtime.scenes().LoadSceneNow("Plain"));
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-6f);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, water));
}

TEST(SceneSettings, MeshFilesLoadAndBrokenOnesAreSkippedWithAnError) {
    Runtime runtime(OwnContent());
    Runtime::Scope scope(runtime);
    ASSERT_TRUE(runtime.scenes().LoadSceneNow("LowGravity"));
    EXPECT_TRUE(Logged(runtime, LogLevel::Error, "meshes/Broken.json: a triangle index is out of range"));
    EXPECT_TRUE(Logged(runtime, LogLevel::Error, "MeshCollider on Broken has no mesh"));
    RaycastHit hit;
    // A hit at 2.5 from x = 0 puts the near face of the pillar at x = 2.5.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, Vector3::right, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Pillar");
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
    EXPECT_FALSE(Physics::Raycast({3, 1, 0}, Vector3::right, hit)) << "from inside the closed mesh";
    // Dropping from y = 5 onto the top at y = 3 shows that the mesh is solid from above too.
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::down, hit));
    EXPECT_NEAR(hit.point.y, 3, 0.02f);
}

}  // namespace
}  // namespace kora::test
