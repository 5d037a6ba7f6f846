// Templates, references, data assets and content errors.

#include "engine_fixture.h"

namespace kora::test {

// A plain data asset without a component. The descriptor below ties each member to a JSON key, and
// a value of the wrong type is reported under that key, as with Slots in BadLoadout.
struct Loadout {
    std::string Name;
    int Slots = 0;
    std::vector<float> Weights;
};
KORA_STRUCT(Loadout) {
    d.Field("Name", &Loadout::Name);
    d.Field("Slots", &Loadout::Slots);
    d.Field("Weights", &Loadout::Weights);
}

namespace {

class Content : public ::testing::Test {
  protected:
    Runtime rt{TestOptions()};
    // Declared after rt, so it opens on a finished runtime and closes before that runtime is
    // destroyed. Free functions such as Instantiate take no runtime and depend on this scope.
    Runtime::Scope scope{rt};
};

TEST_F(Content, TemplateBuildsNestedObjectsFieldsAndCrossReferences) {
    GameObject* squad = Instantiate("Squad", Vector3(10, 0, 0), Quaternion::Euler(0, 90, 0));
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->name(), "Squad(Clone)");
    EXPECT_EQ(squad->tag(), "Team");
    EXPECT_EQ(squad->transform().childCount(), 3);
    auto* linker = squad->GetComponent<Linker>();
    ASSERT_NE(linker, nullptr);
    Transform* radio = squad->transform().Find("Leader/Radio");
    ASSERT_NE(radio, nullptr);
    // The reference must lead to the radio of this very clone, which is why it is compared by
    // address with the object found under squad.
    EXPECT_EQ(linker->target.get(), &radio->gameObject());
    EXPECT_EQ(linker->recorder.get(),
              squad->transform().Find("Leader")->gameObject().GetComponent<Recorder>());
    EXPECT_EQ(linker->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(linker->speed, 2.5f);
    EXPECT_EQ(linker->offset, Vector3(1, 2, 3));
    // An alpha byte of 128 becomes 128 / 255, about 0.502, on the scale from 0 to 1.
    EXPECT_NEAR(linker->tint.a, 128.0f / 255.0f, 1e-3f);
    EXPECT_EQ(linker->spawn.name, "Crate");
    EXPECT_EQ(squad->transform().Find("Follower")->gameObject().layer(), 2);
    // The leader sits one unit up in the root's space, which was turned to face +x.
    Vector3 leader = squad->transform().Find("Leader")->position();
    // The turn is about the y axis and the leader's offset lies along it, so the turn doesn't move
    // the leader: (10, 0, 0) plus (0, 1, 0) gives (10, 1, 0).
    EXPECT_NEAR(leader.x, 10.0f, 1e-4f);
    EXPECT_NEAR(leader.y, 1.0f, 1e-4f);
    EXPECT_NEAR(squad->transform().forward().x, 1.0f, 1e-4f);
    // A nested template instance takes the node's overrides.
    GameObject* nested = Instantiate("Nested");
    ASSERT_NE(nested, nullptr);
    Transform* inner = nested->transform().Find("Inner Crate");
    ASSERT_NE(inner, nullptr);
    // The position is local to the Nested root, so the test doesn't depend on where that root was
    // placed.
    EXPECT_EQ(inner->localPosition(), Vector3(0, 0, 5));
    EXPECT_NE(inner->gameObject().GetComponent<Recorder>(), nullptr);
}

struct BadCase {
    const char* name;
    const char* expectedError;  // a part of the one logged error
};

class ContentErrors : public Content, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentErrors, LogOneErrorNamingFileAndFieldAndCreateNothing) {
    // Counted before the call, so objects that were built ahead of the error and then left behind
    // would show as a difference.
    const size_t before = rt.liveObjectCount();
    EXPECT_EQ(Instantiate(GetParam().name), nullptr);
    EXPECT_EQ(rt.liveObjectCount(), before);
    EXPECT_EQ(rt.Service<Journal>().lines.size(), 0u) << "no hook may run for a broken template";
    // This has to be an ASSERT, because the lines below index the first entry. Exactly one is
    // expected, so an error that is logged again further up the call chain fails the test too.
    ASSERT_EQ(rt.log().captured().size(), 1u);
    EXPECT_EQ(rt.log().captured()[0].level, LogLevel::Error);
    EXPECT_NE(rt.log().captured()[0].text.find(GetParam().expectedError), std::string::npos)
        << rt.log().captured()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContentErrors,
    ::testing::Values(
        BadCase{"Broken", "content/templates/Broken.json: malformed JSON at line"},
        BadCase{"WrongType",
                "content/templates/WrongType.json: WrongType.children.Inner.components[0](Linker)."
                "speed: expected a number, got a string"},
        BadCase{"BadPath", "BadPath.components[0](Linker).target: no object at path 'Nobody/Here'"},
        BadCase{"Unknown", "unknown component type 'NoSuchComponent'"},
        BadCase{"Missing", "content/templates/Missing.json: file not found"},
        BadCase{"../../etc/passwd", "is not a template name"},
        // Keys the builder reads before any designer field: a number where a name belongs.
        BadCase{"NameNumber",
                "content/templates/NameNumber.json: GameObject.name: expected a string, got an integer"},
        BadCase{"ChildNameNumber",
                "ChildNameNumber.children.GameObject.name: expected a string, got an integer"},
        BadCase{"TypeNumber",
                "TypeNumber.components[1]().type: expected a component type name, got an integer"},
        BadCase{"InstanceNameNumber",
                "InstanceNameNumber.children.Crate.name: expected a string, got an array"},
        BadCase{"TangentText",
                "components[0](Linker).falloff[0].inTangent: expected a number, got a string"}),
    [](const auto& info) {
        // GoogleTest accepts only ASCII letters, digits and underscores in a parameter name. The
        // path case "../../etc/passwd" thus becomes "______etc_passwd". The names must also stay
        // distinct after the replacement.
        std::string n = info.param.name;
        for (char& c : n) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return n;
    });

TEST_F(Content, BrokenSceneKeepsTheCurrentSceneAndSaysWhy) {
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Arena"));
    EXPECT_FALSE(rt.scenes().LoadSceneNow("BrokenScene"));
    EXPECT_EQ(rt.scenes().activeScene().name, "Arena");
    // The objects of the old scene are still there, so a load may take them down only once the new
    // scene has been read without an error.
    EXPECT_NE(GameObject::Find("Manager"), nullptr);
    EXPECT_TRUE(
        rt.log().Contains("Scene 'BrokenScene' couldn't be loaded: content/scenes/BrokenScene.json: "
                          "X.components[0](Linker).numbers[1]: expected an integer, got a string"));
}

TEST_F(Content, ADeferredLoadOfASceneNamedByANumberFailsNamingFileAndFieldAndIsRecorded) {
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Arena"));
    rt.scenes().LoadScene("NamedByNumber");  // deferred: the failure is kept for whoever waits on it
    // LoadScene hands back no result here. The load is attempted during this tick, so the failure
    // can be read only afterwards.
    rt.Tick(0.02f);
    EXPECT_EQ(rt.scenes().activeScene().name, "Arena");
    EXPECT_EQ(rt.scenes().failedLoads(), 1);
    EXPECT_EQ(rt.scenes().lastFailedScene(), "NamedByNumber");
    // The stored error holds just the file, the field and the reason; the log line checked below
    // puts the scene's name in front of it.
    EXPECT_EQ(rt.scenes().lastLoadError(),
              "content/scenes/NamedByNumber.json: name: expected a string, got an integer");
    EXPECT_TRUE(
        rt.log().Contains("Scene 'NamedByNumber' couldn't be loaded: content/scenes/NamedByNumber.json: "
                          "name: expected a string"));
}

TEST_F(Content, DataAssetsDecodePerRuntimeAndLoadAsynchronously) {
    auto a = Resources::Load<Loadout>("assets/Loadout");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Name, "Assault");
    EXPECT_EQ(a->Slots, 3);
    EXPECT_EQ(a->Weights.size(), 2u);
    a->Slots = 9;  // a change stays in this runtime
    // The name with and without .json means the same loaded asset, so the 9 written through the
    // first pointer is seen here.
    EXPECT_EQ(Resources::Load<Loadout>("assets/Loadout.json")->Slots, 9);
    Runtime other(TestOptions("other"));
    {
        // While this scope is open, Load works on the other runtime, which decodes its own copy
        // and still sees 3. When the scope closes, rt is current again for the asynchronous load.
        Runtime::Scope s(other);
        EXPECT_EQ(Resources::Load<Loadout>("assets/Loadout")->Slots, 3);
    }
    auto request = Resources::LoadAsync<Loadout>("assets/Loadout");
    // Although the asset is already loaded, the request isn't complete when the call returns; it
    // finishes in the next tick.
    EXPECT_FALSE(request->isDone());
    rt.Tick(0.02f);
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->asset->Name, "Assault");
    // A field of the wrong type fails the whole asset: the caller gets null, not a Loadout with a
    // default in Slots.
    EXPECT_EQ(Resources::Load<Loadout>("assets/BadLoadout"), nullptr);
    EXPECT_TRUE(
        rt.log().Contains("content/assets/BadLoadout.json: Slots: expected an integer, got a boolean"));
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

TEST_F(Content, ComponentsAreFoundByTypeInChildrenParentsAndScenes) {
    GameObject* squad = Instantiate("Squad");
    GameObject& radio = squad->transform().Find("Leader/Radio")->gameObject();
    // The search includes the object it starts from, so the root finds its own Linker.
    EXPECT_EQ(squad->GetComponentInChildren<Linker>(), squad->GetComponent<Linker>());
    // The upward search passes Leader, the direct parent, and goes on to the root.
    EXPECT_EQ(radio.GetComponentInParent<Linker>(), squad->GetComponent<Linker>());
    std::vector<Recorder*> all;
    squad->GetComponentsInChildren<Recorder>(all);
    EXPECT_EQ(all.size(), 5u);  // the inactive reserve is left out
    all.clear();
    squad->GetComponentsInChildren<Recorder>(all, true);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(FindObjectOfType<Linker>(), squad->GetComponent<Linker>());
    squad->GetComponent<Recorder>()->SetEnabled(false);
    // Of the five active recorders the one on the root is now disabled, which leaves 4. Passing
    // true brings back both the disabled one and the inactive reserve, 6 in all.
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 4u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 6u);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Team").size(), 1u);
}

}  // namespace
}  // namespace kora::test
