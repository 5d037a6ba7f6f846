// Renderer-side data read from content and changed by the game: materials, renderers, lights, particles,
// lines, post effects and quality levels.

#include "media_fixture.h"
#include "platform/media/light.h"
#include "platform/media/line_renderer.h"
#include "platform/media/mesh_renderer.h"
#include "platform/media/particle_system.h"
#include "platform/media/quality_settings.h"

namespace kora::test {
namespace {

// Reads templates and settings from the content folder through the fixture's runtime, changes them
// as game code would and checks the values that come back. Instantiate and the static
// QualitySettings calls take no runtime argument, so they depend on the fixture's scope being
// current. Components are reached from the created object, while effects that leave no lasting
// state are checked through the particle records and the runtime's log.
TEST_F(MediaTest, RenderersMaterialsAndLightsComeFromTemplates) {
    GameObject* crate = Instantiate("TestCrate", {0, 0, 0}, Quaternion::identity);
    ASSERT_NE(crate, nullptr);
    MeshRenderer* r = crate->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, "Cube");
    EXPECT_TRUE(Renderer::IsPrimitive(r->mesh));
    Material& m = r->material();
    EXPECT_EQ(m.name, "Wood");
    // The comparison is exact: a green of 128 out of 255 is about 0.502, so a rounded 0.5 would
    // fail here.
    EXPECT_EQ(m.color(), Color(1, 128.0f / 255.0f, 0, 1));
    EXPECT_EQ(m.mainTexture(), "wood");
    EXPECT_EQ(m.mainTextureOffset(), Vector2(0.5f, 0));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_TintColor"));
    // The template gave this material no such property, so setting it has to add it, not just
    // overwrite a value.
    m.SetColor("_TintColor", Color::red);
    EXPECT_EQ(m.GetColor("_TintColor"), Color::red);
    MeshRenderer* marker = crate->transform().Find("Marker")->gameObject().GetComponent<MeshRenderer>();
    EXPECT_EQ(marker->material().color(), Color::green);  // the renderer's colour seeds its material
    Light* light = crate->GetComponent<Light>();
    EXPECT_EQ(light->type, LightType::Point);
    EXPECT_FLOAT_EQ(light->intensity, 2.5f);
    EXPECT_EQ(light->color, Color(1, 1, 0, 1));
}

TEST_F(MediaTest, ParticlesRecordPlaysAndStopAfterTheirDuration) {
    GameObject* crate = Instantiate("TestCrate", {1, 0, 0}, Quaternion::identity);
    ParticleSystem* sparks = crate->GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(sparks, nullptr);
    rt.Tick(0.02f);
    EXPECT_FALSE(sparks->isPlaying());  // playOnAwake off
    sparks->Play();
    sparks->Play();  // already playing: not restarted, not recorded
    EXPECT_TRUE(sparks->isPlaying());
    // 55 ticks of 0.02 s outlast the effect, which must then stop without a call to Stop.
    rt.Run(1.1f, 0.02f);
    EXPECT_FALSE(sparks->isPlaying());
    EXPECT_TRUE(sparks->IsAlive());  // its particles still live
    sparks->Emit(3);
    // Two records are left from three calls: the first Play and the Emit. Neither the repeated
    // Play nor the effect's own stop adds one.
    const auto& records = rt.Service<ParticleLog>().records;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, ParticleRecord::Kind::Play);
    EXPECT_EQ(records[0].object, "Sparks");
    // The crate was placed at (1, 0, 0) and its child reports the same point, so the record holds
    // a world position.
    EXPECT_EQ(records[0].position, Vector3(1, 0, 0));
    EXPECT_EQ(records[1].kind, ParticleRecord::Kind::Emit);
    EXPECT_EQ(records[1].count, 3);
}

TEST_F(MediaTest, LineRendererBoundsItsPoints) {
    GameObject* go = rt.CreateGameObject("Tracer");
    LineRenderer* line = go->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 1, 0});
    line->SetPosition(1, {0, 1, 50});
    // With two positions the valid indexes are 0 and 1. Writing index 2 is logged and dropped, and
    // reading beyond the end below gives a zero vector.
    line->SetPosition(2, {9, 9, 9});
    EXPECT_TRUE(rt.log().Contains("index 2 out of bounds"));
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 1, 50));
    EXPECT_EQ(line->GetPosition(5), Vector3());
}

TEST_F(MediaTest, QualityLevelsComeFromContentAndClamp) {
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    QualitySettings::SetQualityLevel(2, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // Three names make 2 the highest level, so asking for 3 leaves 2 in force and logs the
    // request.
    QualitySettings::SetQualityLevel(3);  // a stored level from a longer table
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(rt.log().Contains("QualitySettings: level 3 does not exist"));
    QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering::ForceEnable);
    EXPECT_EQ(QualitySettings::anisotropicFiltering(), AnisotropicFiltering::ForceEnable);
}

}  // namespace
}  // namespace kora::test
