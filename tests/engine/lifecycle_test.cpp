// Hook order on instantiate and scene load, activation rules and the frame order.

#include "engine_fixture.h"

namespace kora::test {
namespace {

// Checks the order in which components receive their hooks, by reading the names that Recorder and
// the probe types append to the runtime's Journal. Tests build objects directly or from content,
// advance time with Tick and compare the recorded lines, often clearing them first so that only
// the step under test counts. The journal is a reference to a service of the fixture's own
// runtime, so it shares that runtime's lifetime.
class Lifecycle : public ::testing::Test {
  protected:
    Runtime rt{TestOptions()};
    Runtime::Scope scope{rt};
    Journal& journal = rt.Service<Journal>();
};

TEST_F(Lifecycle, InstantiateAwakesEveryObjectInHierarchyOrderAfterTheWholeTreeExists) {
    // Awake of the first component already sees the deepest child and its reference bound.
    GameObject* squad = Instantiate("Squad");
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->name(), "Squad(Clone)");
    EXPECT_EQ(journal.Joined(),
              "squad.a.Awake squad.a.OnEnable squad.b.Awake squad.b.OnEnable leader.Awake leader.OnEnable "
              "radio.Awake radio.OnEnable follower.Awake follower.OnEnable");
    journal.lines.clear();
    rt.Tick(1.0f / 60);
    // Start precedes the first frame hook of every component; the inactive child gets nothing.
    EXPECT_EQ(journal.lines.at(0), "squad.a.Start");
    EXPECT_EQ(journal.Count("reserve.Awake"), 0u);
    // The search for "Update" also matches FixedUpdate and LateUpdate, so the last Start is
    // compared with the earliest frame hook of whichever kind ran.
    size_t firstUpdate = journal.Joined().find("Update");
    size_t lastStart = journal.Joined().rfind("Start");
    EXPECT_LT(lastStart, firstUpdate);
}

// Find reaches the child although it is inactive. Awake is recorded on the first activation only,
// whereas OnEnable comes with each one.
TEST_F(Lifecycle, InactiveObjectAwakesOnceOnFirstActivation) {
    GameObject* squad = Instantiate("Squad");
    GameObject& reserve = squad->transform().Find("Reserve")->gameObject();
    journal.lines.clear();
    reserve.SetActive(true);
    reserve.SetActive(false);
    reserve.SetActive(true);
    EXPECT_EQ(journal.Joined(), "reserve.Awake reserve.OnEnable reserve.OnDisable reserve.OnEnable");
}

struct Looper : Component {
    int steps = 0;
    Sequence Loop() {
        for (;;) {
            ++steps;
            co_await NextFrame();
        }
    }
    void Start() override { StartSequence(Loop()); }
};

// Deactivation reaches the child through its parent: the child's own flag stays true, yet it
// counts as inactive, gets OnDisable and loses its sequences.
TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndStopsItsSequences) {
    GameObject* parent = rt.CreateGameObject("parent");
    GameObject* child = rt.CreateGameObject("child");
    child->transform().SetParent(&parent->transform());
    auto* rec = child->AddComponent<Recorder>();
    auto* looper = child->AddComponent<Looper>();
    rt.Tick(0.02f);
    rt.Tick(0.02f);
    const int before = looper->steps;
    // Start runs the loop to its first suspension and a later frame resumes it, so at least two
    // steps prove it was really running before the parent is switched off.
    EXPECT_GE(before, 2);
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(rec->isActiveAndEnabled());
    EXPECT_EQ(journal.lines.back(), "child.OnDisable");
    EXPECT_EQ(rt.sequences().size(), 0u);
    rt.Tick(0.02f);
    EXPECT_EQ(looper->steps, before);
    // Re-enabling appends to the dispatch lists again; the sequence stays stopped.
    journal.lines.clear();
    parent->SetActive(true);
    rt.Tick(0.02f);
    // Start is not called a second time, and it is the only place that starts the loop, so
    // re-enabling does not bring it back.
    EXPECT_EQ(looper->steps, before);
    EXPECT_EQ(journal.Count("child.OnEnable"), 1u);
    EXPECT_EQ(journal.Count("child.Update"), 1u);
    EXPECT_EQ(journal.Count("child.Start"), 0u);
}

// Start is put off while the component is disabled, not lost: it comes in the first frame after
// enabling, together with that frame's Update.
TEST_F(Lifecycle, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabledAgain) {
    GameObject* go = rt.CreateGameObject("late");
    auto* rec = go->AddComponent<Recorder>();
    rec->SetEnabled(false);
    rt.Tick(0.02f);
    EXPECT_EQ(journal.Count("late.Start"), 0u);
    rec->SetEnabled(true);
    rt.Tick(0.02f);
    EXPECT_EQ(journal.Count("late.Start"), 1u);
    EXPECT_EQ(journal.Count("late.Update"), 1u);
}

// Records the phase of each frame step through a subsystem and a component.
struct PhaseProbe : RuntimeSystem {
    Journal* journal = nullptr;
    void OnNetworkPump() override { journal->Add("pump"); }
    void OnPhysicsStep(float) override { journal->Add("physics"); }
    void OnAfterPhysicsStep() override { journal->Add("triggers"); }
    void OnEndOfFrame() override { journal->Add("flush"); }
};

// Leaves one mark in each component phase. Start sets up the timer and the sequence, so both begin
// in the first frame and report in the second.
struct PhaseComponent : Component {
    void Start() override {
        Add("Start");
        // Start runs in the 0.01 frame, so the following 0.05 frame carries the timer past its
        // 0.03 delay.
        Invoke("t", 0.03f, [this] { Add("timer"); });
        StartSequence(Steps());
    }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void Update() override { Add("Update"); }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnGUI() override { Add("OnGUI"); }
    Sequence Steps() {
        co_await NextFrame();
        Add("sequence");
        co_await WaitForEndOfFrame();
        Add("endOfFrame");
    }
    void Add(const char* s) { runtime().Service<Journal>().Add(s); }
};

TEST_F(Lifecycle, FrameRunsInTheFixedOrderWithAccumulatedPhysicsSteps) {
    PhaseProbe probe;
    probe.journal = &journal;
    rt.AddSystem(&probe);
    rt.CreateGameObject("phases")->AddComponent<PhaseComponent>();
    rt.Tick(0.01f);  // no fixed step yet: 0.01 carried
    journal.lines.clear();
    rt.Tick(0.05f);  // 0.06 accumulated: three fixed steps, nothing carried
    // Each fixed step is a full round of FixedUpdate, physics and triggers, and all the rounds
    // come before the single Update. Timers fire before sequences, and a sequence waiting for the
    // end of the frame resumes after OnGUI.
    EXPECT_EQ(journal.Joined(),
              "pump FixedUpdate physics triggers FixedUpdate physics triggers FixedUpdate physics triggers "
              "Update timer sequence LateUpdate OnGUI endOfFrame flush");
    journal.lines.clear();
    rt.Tick(0.05f);  // two steps, 0.01 carried
    EXPECT_EQ(journal.Count("FixedUpdate"), 2u);
    // The probe is a local that dies before the runtime, so it must be taken off the system list.
    rt.RemoveSystem(&probe);
}

TEST_F(Lifecycle, FixedStepsFollowTimeScaleAndDeltaTimeIsClamped) {
    auto* rec = rt.CreateGameObject("scaled")->AddComponent<Recorder>();
    (void)rec;
    // A frame of zero length gets the first-frame hooks out of the way without adding to the
    // fixed-step time.
    rt.Tick(0.0f);
    journal.lines.clear();
    Time::SetTimeScale(0.5f);
    rt.Tick(0.08f);  // 0.04 scaled: two steps
    EXPECT_EQ(journal.Count("scaled.FixedUpdate"), 2u);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.04f);
    Time::SetTimeScale(1.0f);
    rt.Tick(5.0f);  // a hitch runs at most maximumDeltaTime of simulation
    EXPECT_NEAR(Time::deltaTime(), rt.time().maximumDeltaTime, 1e-6f);
}

// LoadScene only queues the request, so the old scene stays active until the next Tick. That frame
// destroys the old objects, except those marked to persist, and then wakes the new ones.
TEST_F(Lifecycle, SceneLoadIsDeferredToTheNextFrameAndKeepsPersistentObjects) {
    GameObject* keeper = rt.CreateGameObject("keeper");
    keeper->AddComponent<Recorder>();
    rt.DontDestroyOnLoad(keeper);
    GameObject* doomed = rt.CreateGameObject("doomed");
    doomed->AddComponent<Recorder>();
    // Holds the object weakly, so its destruction can be checked without touching a freed pointer.
    Ref<GameObject> doomedRef(doomed);
    rt.scenes().LoadScene("Arena");
    EXPECT_EQ(rt.scenes().activeScene().name, "Untitled");
    journal.lines.clear();
    rt.Tick(0.02f);
    EXPECT_EQ(rt.scenes().activeScene().name, "Arena");
    EXPECT_EQ(rt.scenes().activeScene().settings.value("gravity", 0.0), -9.81);
    EXPECT_FALSE(doomedRef);
    ASSERT_NE(GameObject::Find("keeper"), nullptr);
    ASSERT_NE(GameObject::Find("Spawn/Point"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Respawn")->name(), "Point");
    auto* manager = GameObject::Find("Manager")->GetComponent<Recorder>();
    EXPECT_EQ(manager->partner.get(), GameObject::Find("Point"));
    // The old scene's objects are disabled and destroyed before the new ones wake.
    const std::string j = journal.Joined();
    EXPECT_LT(j.find("doomed.OnDestroy"), j.find("manager.Awake"));
    // Objects of the new scene are all enabled before the first Start, so a Start may rely on the
    // others being awake.
    EXPECT_LT(j.find("point.OnEnable"), j.find("manager.Start"));
}

TEST_F(Lifecycle, AsyncSceneLoadCompletesOverFramesAndCanBeAwaited) {
    struct Loader : Component {
        bool done = false;
        float progressSeen = 0;
        Sequence Load() {
            auto op = SceneManager::LoadSceneAsync("Empty");
            // Gives the load one frame to advance, so that the progress read next is above zero.
            co_await NextFrame();
            progressSeen = op->progress();
            co_await op;
            done = true;
        }
        void Start() override { StartSequence(Load()); }
    };
    GameObject* host = rt.CreateGameObject("host");
    // The load destroys the old scene's objects and their sequences, so the awaiting host has to
    // persist or done would never be set.
    rt.DontDestroyOnLoad(host);
    auto* loader = host->AddComponent<Loader>();
    // The limit makes a load that never completes fail the test instead of hanging it.
    for (int i = 0; i < 5 && !loader->done; ++i)
        rt.Tick(0.02f);
    EXPECT_TRUE(loader->done);
    EXPECT_GT(loader->progressSeen, 0.0f);
    EXPECT_EQ(rt.scenes().activeScene().name, "Empty");
}

}  // namespace
}  // namespace kora::test
