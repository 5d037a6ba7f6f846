/*
 * Checks how attachment choices are stored and how they reach a weapon's models, without loading a
 * scene. The first tests turn comma-separated lines into positions and back, then save and load
 * them through the runtime's in-memory store. The fixture then applies positions to bare game
 * objects and a renderer with two material slots, and reads back which objects are active and
 * which material a slot holds.
 */
#include <gtest/gtest.h>

#include "tests/loadout/quiet_runtime.h"

#include "loadout/customizer_data.h"
#include "loadout/customizer_models.h"
#include "platform/engine/game_object.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/runtime.h"
#include "platform/media/mesh_renderer.h"

namespace kora::test {
namespace {

TEST(CustomizerDataTest, LinesRoundTripAndUncheckedFieldsReadZero) {
    struct Case {
        const char* line;
        CustomizationIds ids;
    } cases[] = {
        {"1,0,2,0,3", {1, 0, 2, 0, 3}},
        {"1,2,3,4,5,6,7", {1, 2, 3, 4, 5}},  // fields beyond the fifth are ignored
        {"4,1", {4, 1, 0, 0, 0}},            // missing fields read 0
        {"x,2,,-1,3y", {0, 2, 0, -1, 0}},    // not a whole integer: 0
        {"", {0, 0, 0, 0, 0}},
        {"99999999999,1,1,1,1", {0, 1, 1, 1, 1}},  // out of range
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx_CustomizerData::DecompileLine(c.line), c.ids) << c.line;
    EXPECT_EQ(gx_CustomizerData::CompileArray({1, 0, 2, 0, 3}), "1,0,2,0,3");
    // Signs and several digits are written as they are: the line format doesn't limit positions to
    // a weapon's lists. That is left to Apply(), tested below, which falls back to the first
    // model.
    EXPECT_EQ(gx_CustomizerData::CompileArray({-1, 10, 0, 0, 2}), "-1,10,0,0,2");
}

TEST(CustomizerDataTest, SavingStoresTheLineUnderTheWeaponAndNamesTheLastWeapon) {
    Runtime rt(Quiet());
    Runtime::Scope scope(rt);
    // Loaded before anything is saved: a missing key reads as all zeros, and the check after it
    // shows that loading did not create the key.
    EXPECT_EQ(gx_CustomizerData::LoadAttachmentsForWeapon("Kestrel AR"), CustomizationIds{});
    EXPECT_FALSE(PlayerPrefs::HasKey("cmz.att.Kestrel AR")) << "loading writes nothing";
    gx_CustomizerData::SaveAttachmentsForWeapon("Kestrel AR", {1, 0, 2, 0, 3});
    EXPECT_EQ(PlayerPrefs::GetString("cmz.att.Kestrel AR"), "1,0,2,0,3");
    EXPECT_EQ(PlayerPrefs::GetString("cmz.cweapon"), "Kestrel AR");
    EXPECT_EQ(gx_CustomizerData::LoadAttachmentsForWeapon("Kestrel AR"), (CustomizationIds{1, 0, 2, 0, 3}));
    const gx_CustomizerData& data = *gx_CustomizerData::Instance();
    ASSERT_NE(data.GetWeapon("Longreach"), nullptr);
    EXPECT_EQ(data.GetWeapon("longreach"), nullptr) << "names match exactly";
    EXPECT_EQ(data.GetWeaponStringArray().front(), "Kestrel AR");
}

class CustomizerModelTest : public ::testing::Test {
  protected:
    CustomizerModelTest() : rt(Quiet()), scope(rt) {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < (k == 1 ? 3 : 2); ++i) {
                GameObject* go = rt.CreateGameObject("Att" + std::to_string(k) + std::to_string(i));
                CustomizerModelInfo m;
                m.ID = i;
                m.Model = Ref<GameObject>(go);
                attachments.Of(k)->push_back(m);
            }
        GameObject* body = rt.CreateGameObject("Body");
        renderer = body->AddComponent<MeshRenderer>();
        // Two slots with the camouflage on the second, so a camouflage put into slot 0 by mistake
        // would leave "Body" in place and be noticed.
        renderer->materials.resize(2);
        renderer->materials[1].name = "Body";
        camo.MaterialID = 1;
        camo.Render = Ref<Renderer>(renderer);
    }
    bool Shown(int k, int i) {
        return (*attachments.Of(k))[static_cast<size_t>(i)].Model.get()->activeSelf();
    }

    Runtime rt;
    Runtime::Scope scope;
    CustomizerAttachments attachments;
    CustomizerCamoRender camo;
    MeshRenderer* renderer = nullptr;
};

TEST_F(CustomizerModelTest, OneAttachmentPerCategoryShowsAndOutOfRangePositionsShowTheFirst) {
    attachments.Apply({1, 2, 0, 1, 0});
    EXPECT_TRUE(Shown(0, 1));
    EXPECT_FALSE(Shown(0, 0));
    EXPECT_TRUE(Shown(1, 2));
    EXPECT_TRUE(Shown(2, 0));
    EXPECT_TRUE(Shown(3, 1));
    // -1 lies below the list and 7 beyond its three entries; both show position 0. The models
    // shown by the first call must go off again, so that one stays active per category.
    attachments.Apply({-1, 7, 1, 0, 0});
    EXPECT_TRUE(Shown(0, 0));
    EXPECT_FALSE(Shown(0, 1));
    EXPECT_TRUE(Shown(1, 0));
    EXPECT_FALSE(Shown(1, 2));
}

TEST_F(CustomizerModelTest, CamouflageByIdAndUnknownOnesKeepTheMaterial) {
    const Material* applied = camo.ApplyCamo("Kestrel AR", 2);
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(renderer->materials[1].name, "Woodland");
    // An unknown camouflage or weapon returns null and leaves the slot alone, so Woodland from the
    // call above must still be there.
    EXPECT_EQ(camo.ApplyCamo("Kestrel AR", 42), nullptr);
    EXPECT_EQ(camo.ApplyCamo("No Such Gun", 0), nullptr);
    EXPECT_EQ(renderer->materials[1].name, "Woodland");
    // Slot 5 of a renderer with two: the call must refuse, and must not enlarge the material list
    // to make room.
    camo.MaterialID = 5;
    EXPECT_EQ(camo.ApplyCamo("Kestrel AR", 0), nullptr) << "a slot the renderer lacks";
    EXPECT_EQ(renderer->materials.size(), 2u);
}

}  // namespace
}  // namespace kora::test
