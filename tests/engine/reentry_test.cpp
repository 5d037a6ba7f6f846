// Objects, components, scenes and activation changed from inside every lifecycle hook: whatever a hook does,
// no hook runs twice, is skipped, or runs on a freed object, and the runtime tears down cleanly after.

#include "reentry_fixture.h"

namespace kora::test {
namespace {

// The name becomes part of a generated test name, so it has to be unique in the table and made of
// letters, digits or underscores.
struct Action {
    const char* name;
    std::function<void(Component&)> run;
};

// Looks the child up when the action runs, and gives null if the component's object has no "kid"
// at that moment.
GameObject* Kid(Component& c) {
    Transform* t = c.transform().Find("kid");
    return t != nullptr ? &t->gameObject() : nullptr;
}

// The actions capture nothing and work from the component they are given, so one table serves all
// the hooks. Its size sets the range of the test parameter: a new row adds six tests, one for each
// entry of kHooks.
const Action kActions[] = {
    {"DestroyObject", [](Component& c) { Destroy(&c.gameObject()); }},
    {"DestroyObjectLater", [](Component& c) { Destroy(&c.gameObject(), 0.03f); }},
    {"DestroySelf", [](Component& c) { Destroy(&c); }},
    {"DestroyImmediateOther",
     [](Component& c) { c.runtime().DestroyImmediate(GameObject::Find("bystander")); }},
    {"DestroyImmediateChild", [](Component& c) { c.runtime().DestroyImmediate(Kid(c)); }},
    {"Deactivate", [](Component& c) { c.gameObject().SetActive(false); }},
    {"DeactivateAndBack",
     [](Component& c) {
         // Both calls can raise further hooks on this object before the outer hook returns. Hooked
         // sets "fired" before it runs the action, so those nested hooks do not start it again.
         c.gameObject().SetActive(false);
         c.gameObject().SetActive(true);
     }},
    {"DisableSelfAndSibling",
     [](Component& c) {
         c.SetEnabled(false);
         for (const auto& other : c.gameObject().components()) {
             if (other.get() != &c) other->SetEnabled(false);
         }
     }},
    {"AddComponent", [](Component& c) { c.gameObject().AddComponent<Hooked>(); }},
    {"InstantiateUnder", [](Component& c) { Instantiate("Crate", {}, {}, &c.transform()); }},
    {"CreateChild",
     [](Component& c) {
         // The child gets its component while it is still a root and joins the victim afterwards,
         // so SetParent meets a parent that may be halfway through waking up or being destroyed.
         GameObject* go = c.runtime().CreateGameObject("late child");
         go->AddComponent<Hooked>();
         go->transform().SetParent(&c.transform());
     }},
    {"DetachChild",
     [](Component& c) {
         if (GameObject* kid = Kid(c)) kid->transform().SetParent(nullptr);
     }},
    {"LoadScene", [](Component&) { SceneManager::LoadScene("Arena"); }},
    {"DontDestroyOnLoad", [](Component& c) { DontDestroyOnLoad(&c.gameObject()); }},
    {"TimerAndSequence",
     [](Component& c) {
         // Two delayed effects compete for the same object: the timer deactivates it, and the
         // sequence destroys it after a nested wait.
         c.Invoke("later", 0.01f, [&c] { c.gameObject().SetActive(false); });
         struct Local {
             // These are static functions with parameters because a coroutine frame copies its
             // parameters. Captures would stay in the lambda object, which may be gone when the
             // sequence resumes.
             static Sequence Inner() { co_await NextFrame(); }
             static Sequence Outer(Component* owner) {
                 co_await Inner();
                 Destroy(&owner->gameObject());
                 // One more wait after the destroy request leaves the sequence suspended while its
                 // own owner is being taken down.
                 co_await NextFrame();
             }
         };
         c.StartSequence(Local::Outer(&c));
     }},
};

const char* const kHooks[] = {"Awake", "OnEnable", "Start", "Update", "OnDisable", "OnDestroy"};

class Reentry : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

// Runs one action from one hook of "victim", then drives the object through activation, ticks, a
// second activation and destruction, so that each hook in kHooks gets its turn. The journal is
// declared outside the inner block because it must outlive the runtime, whose teardown still
// raises hooks that write to it.
TEST_P(Reentry, HookRulesHoldWhateverTheHookDoes) {
    const auto [hook, actionIndex] = GetParam();
    const Action& action = kActions[actionIndex];
    Journal journal;
    {
        Runtime rt{TestOptions()};
        Runtime::Scope scope{rt};
        // This is the same Script object that the Hooked components fetch from the runtime. It has
        // to be filled in before they are activated: without a journal, Awake would go unrecorded
        // and the checker would report later hooks as "before Awake".
        Script& script = rt.Service<Script>();
        script.journal = &journal;
        script.target = "victim";
        script.hook = hook;
        script.action = action.run;

        GameObject* bystander = rt.CreateGameObject("bystander");
        bystander->AddComponent<Hooked>();
        // Built inactive so the first activation runs every hook of the tree in one go.
        GameObject* victim = rt.CreateGameObject("victim");
        victim->SetActive(false);
        // Two components on the victim matter: the first to reach the chosen hook runs the action,
        // and the other then meets the changed state.
        victim->AddComponent<Hooked>();
        victim->AddComponent<Hooked>();
        GameObject* kid = rt.CreateGameObject("kid");
        kid->AddComponent<Hooked>();
        kid->transform().SetParent(&victim->transform());
        // The action may free the victim during the activation on the next line, so from there on
        // it is reached through this reference and not the raw pointer.
        Ref<GameObject> victimRef(victim);
        victim->SetActive(true);

        for (int i = 0; i < 3; ++i)
            rt.Tick(0.02f);
        // Only an object that survived the action gets here. Activating it again undoes actions
        // that switched it off. The reference is read afresh for Destroy because the tick in
        // between may have freed the object.
        if (GameObject* v = victimRef.get()) {
            v->SetActive(true);
            rt.Tick(0.02f);
            Destroy(victimRef.get());
        }
        // Four ticks add 0.08 s, which is longer than the 0.03 s delay of DestroyObjectLater, so
        // delayed work is over before the checks.
        for (int i = 0; i < 4; ++i)
            rt.Tick(0.02f);
        EXPECT_TRUE(script.fired) << "the action never ran";
        // Objects such as the bystander may still be alive here, so unfinished lifecycles are
        // allowed. The check after the block passes true, since by then the runtime has gone and
        // whatever woke must have been destroyed.
        EXPECT_EQ(LifecycleViolations(journal, false), "");
        EXPECT_FALSE(victimRef.alive());
        // Every object left is reachable from a scene and owned once.
        size_t reachable = 0;
        // Comparing the two counts catches both kinds of damage: an object lost from its scene
        // makes "reachable" too small, and one listed twice makes it too large.
        rt.scenes().ForEachObject([&](GameObject& go) {
            ++reachable;
            EXPECT_FALSE(go.destroyRequested()) << go.name();
        });
        EXPECT_EQ(reachable, rt.liveObjectCount());
    }
    EXPECT_EQ(LifecycleViolations(journal, true), "");
}

// Crosses 6 hooks with 15 actions into 90 tests. The names join both parts, as in
// "Awake_DestroyObject", so a failure shows the pair at once.
INSTANTIATE_TEST_SUITE_P(EveryHookAndAction, Reentry,
                         ::testing::Combine(::testing::ValuesIn(kHooks),
                                            ::testing::Range(0, static_cast<int>(std::size(kActions)))),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    kActions[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// Members are destroyed in reverse order, so the journal has to come first: hooks raised while the
// runtime shuts down still write to it. The scope follows the runtime it refers to, and the script
// reference is taken from that runtime.
class Reentrant : public ::testing::Test {
  protected:
    Journal journal;
    Runtime rt{TestOptions()};
    Runtime::Scope scope{rt};
    Script& script = rt.Service<Script>();
    void SetUp() override { script.journal = &journal; }
    // The object joins its parent before it gets its component. Under an inactive parent the hooks
    // therefore wait for the parent's activation, which the first test below relies on.
    GameObject* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* go = rt.CreateGameObject(name);
        if (parent != nullptr) go->transform().SetParent(&parent->transform());
        go->AddComponent<Hooked>();
        return go;
    }
};

// The OnEnable of "first" switches the parent off while the parent is still activating its
// children. The activation must then not go on to enable "second" from the state it started with.
// The second SetActive(true) completes normally because the script fires only once.
TEST_F(Reentrant, ChildDeactivatingItsParentKeepsTheLaterSiblingsInactive) {
    GameObject* parent = Make("parent");
    parent->SetActive(false);
    Make("first", parent);
    GameObject* second = Make("second", parent);
    script.target = "first";
    script.hook = "OnEnable";
    script.action = [parent](Component&) { parent->SetActive(false); };
    parent->SetActive(true);
    EXPECT_FALSE(parent->activeInHierarchy());
    EXPECT_FALSE(second->activeInHierarchy());
    EXPECT_FALSE(second->GetComponent<Hooked>()->isActiveAndEnabled());
    parent->SetActive(true);
    EXPECT_TRUE(second->activeInHierarchy());
    EXPECT_EQ(LifecycleViolations(journal, false), "");
}

// The nested SetActive(true) runs inside SetActive(false), after one component has received
// OnDisable and perhaps before the other has. The later request wins, and the journal must still
// show OnDisable and OnEnable alternating for each component.
TEST_F(Reentrant, OnDisableReactivatingItsObjectLeavesEveryComponentEnabledOnce) {
    GameObject* go = Make("stubborn");
    auto* second = go->AddComponent<Hooked>();
    script.target = "stubborn";
    script.hook = "OnDisable";
    script.action = [go](Component&) { go->SetActive(true); };
    go->SetActive(false);
    EXPECT_TRUE(go->activeInHierarchy());
    EXPECT_TRUE(second->isActiveAndEnabled());
    EXPECT_TRUE(go->GetComponent<Hooked>()->isActiveAndEnabled());
    EXPECT_EQ(LifecycleViolations(journal, false), "");
}

// LoadSceneNow is called directly, with no Tick running, so the destroy request arrives while the
// load is removing the old roots. Passing true to the checker demands that both old objects were
// fully destroyed by the time the load returns.
TEST_F(Reentrant, OutsideAFrameOneOldRootDestroyingAnotherDuringASceneLoadIsSafe) {
    GameObject* keeper = Make("keeper");
    GameObject* other = Make("other");
    script.target = "keeper";
    script.hook = "OnDestroy";
    script.action = [other](Component&) { Destroy(other); };
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Arena"));
    (void)keeper;
    EXPECT_EQ(GameObject::Find("other"), nullptr);
    EXPECT_NE(GameObject::Find("Manager"), nullptr);
    EXPECT_EQ(LifecycleViolations(journal, true), "");
}

// The first component's Awake asks for destruction while the second is still part of the
// activation. The object has to last until that activation ends, yet be gone when SetActive
// returns, as no tick follows.
TEST_F(Reentrant, DestroyingItselfInAwakeOutsideAFrameFreesItAfterTheActivation) {
    script.target = "doomed";
    script.hook = "Awake";
    script.action = [](Component& c) { Destroy(&c.gameObject()); };
    GameObject* go = rt.CreateGameObject("doomed");
    go->SetActive(false);
    go->AddComponent<Hooked>();
    go->AddComponent<Hooked>();
    Ref<GameObject> ref(go);
    go->SetActive(true);
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(LifecycleViolations(journal, true), "");
}

// From inside the parent's OnDestroy, both changes to the tree are refused. The child cannot
// detach and dies with the parent, while "late" is not adopted and stays a root, which leaves
// exactly one live object.
TEST_F(Reentrant, TreeBeingDestroyedNeitherLosesNorGainsChildren) {
    GameObject* parent = Make("parent");
    GameObject* child = Make("child", parent);
    Ref<GameObject> childRef(child);
    Ref<GameObject> adopted;
    script.target = "parent";
    script.hook = "OnDestroy";
    script.action = [&](Component& c) {
        child->transform().SetParent(nullptr);
        GameObject* late = c.runtime().CreateGameObject("late");
        late->transform().SetParent(&c.transform());
        adopted = late;
    };
    rt.DestroyImmediate(parent);
    EXPECT_FALSE(childRef.alive());
    ASSERT_TRUE(adopted.alive());
    EXPECT_EQ(adopted->transform().parent(), nullptr);
    EXPECT_EQ(rt.liveObjectCount(), 1u);
    EXPECT_EQ(LifecycleViolations(journal, true), "");
}

TEST_F(Reentrant, SubtreeMovedIntoAPersistentObjectSurvivesTheSceneItCameFrom) {
    GameObject* keep = Make("keep");
    DontDestroyOnLoad(keep);
    GameObject* squad = Make("squad");
    GameObject* member = Make("member", squad);
    // The move has to carry the whole subtree into the persistent scene. "member" sits two levels
    // below "keep", so its scene shows whether the change reached beyond the direct child.
    squad->transform().SetParent(&keep->transform());
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Arena"));
    EXPECT_EQ(member->scene(), &rt.scenes().dontDestroyScene());
    member->transform().SetParent(nullptr);  // becomes a root of the scene it belongs to now
    EXPECT_NE(GameObject::Find("member"), nullptr);
    EXPECT_EQ(LifecycleViolations(journal, false), "");
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// Covers objects that change parent in the same frame in which that parent is marked for
// destruction.
TEST_F(Reentrant, ChildJoiningAParentDestroyedThisFrameGoesWithItAndAStrayGoesWithItsNewScene) {
    GameObject* parent = Make("parent");
    GameObject* joiner = Make("joiner");
    GameObject* stray = Make("stray");
    DontDestroyOnLoad(stray);
    Ref<GameObject> joinerRef(joiner), strayRef(stray);
    script.target = "parent";
    script.hook = "Update";
    script.action = [&](Component&) {
        // Destroy comes first, so both objects join a parent that is already marked. "joiner"
        // stays and shares its fate. "stray" leaves again, but its short stay has moved it out of
        // the persistent scene into the parent's scene, so the later load removes it.
        Destroy(parent);
        joiner->transform().SetParent(&parent->transform());
        stray->transform().SetParent(&parent->transform());
        stray->transform().SetParent(nullptr);  // now a root of the active scene
    };
    rt.Tick(0.02f);
    rt.Tick(0.02f);
    EXPECT_FALSE(joinerRef.alive());
    ASSERT_TRUE(strayRef.alive());
    EXPECT_EQ(stray->scene(), &rt.scenes().activeScene());
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Arena"));
    EXPECT_FALSE(strayRef.alive());
    EXPECT_EQ(LifecycleViolations(journal, false), "");
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// LoadScene only requests the load, which happens during the tick. While the old roots are being
// destroyed, the OnDestroy of "first" makes "rescued" persistent, so the load has to respect where
// that root belongs now and not a list made at the start.
TEST_F(Reentrant, OldRootKeptByAnotherRootsOnDestroyDuringASceneLoadSurvives) {
    Make("first");
    GameObject* rescued = Make("rescued");
    Ref<GameObject> rescuedRef(rescued);
    script.target = "first";
    script.hook = "OnDestroy";
    script.action = [rescued](Component&) { DontDestroyOnLoad(rescued); };
    SceneManager::LoadScene("Arena");
    rt.Tick(0.02f);
    ASSERT_EQ(rt.scenes().activeScene().name, "Arena");
    ASSERT_TRUE(rescuedRef.alive());
    EXPECT_TRUE(rescued->GetComponent<Hooked>()->isActiveAndEnabled());
    EXPECT_EQ(LifecycleViolations(journal, false), "");
}

}  // namespace
}  // namespace kora::test
