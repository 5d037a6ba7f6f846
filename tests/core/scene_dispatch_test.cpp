/*
 * Loads a scene from content in which a gx_UpdateManager ticks two SceneTicker components, then
 * loads the same scene again. Both tickers must be in the dispatcher's list as soon as the load
 * returns and get exactly one OnUpdate from one runtime tick, wherever they stand relative to it
 * in the scene.
 */
#include "core/managed_behaviour.h"
#include "core/update_manager.h"
#include "core_fixture.h"

namespace kora {

// A managed component configured from content.
class SceneTicker : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(SceneTicker)
    std::string label;
    int updates = 0;
    void OnUpdate() override { ++updates; }
};
KORA_COMPONENT(SceneTicker) {
    d.Field("label", &SceneTicker::label);
}

namespace {

TEST(SceneDispatchTest, ComponentsBeforeTheDispatcherInTheSceneAreEnteredToo) {
    RuntimeOptions o = test::CoreOptions("scene");
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/tests/core/content");
    Runtime rt(o);
    Runtime::Scope scope(rt);
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Dispatch"));
    auto* manager = gx_UpdateManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->SlowUpdateTime, 0.25f);
    EXPECT_EQ(manager->regularUpdateArrayCount, 2);
    rt.Tick(0.01f);
    auto* early = GameObject::Find("Early")->GetComponent<SceneTicker>();
    auto* late = GameObject::Find("Late")->GetComponent<SceneTicker>();
    EXPECT_EQ(early->updates, 1);
    EXPECT_EQ(late->updates, 1);

    // A new scene brings its own dispatcher; the old one and its lists are gone.
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Dispatch"));
    EXPECT_NE(gx_UpdateManager::instance(), nullptr);
    // Two again and not four: entries carried over from the first load would show up in this
    // count.
    EXPECT_EQ(gx_UpdateManager::instance()->regularUpdateArrayCount, 2);
}

}  // namespace
}  // namespace kora
