// Sequences, timers, content and runtimes in the awkward cases: stopping from inside, cancelling another
// component's work mid-pass, cyclic and deep content, half-built scenes, teardown with work pending and two
// runtimes ticking on two threads.

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "reentry_fixture.h"

namespace kora::test {
namespace {

// Runs runtimes frame by frame with Tick and checks that work started, stopped or freed from
// inside a callback neither runs when it should not nor leaks. Callbacks in coroutines, timers,
// systems and scene hooks change the very lists that are being walked, and the tests then compare
// recorded steps, live coroutine frames and the runtime's object, timer and sequence counts. This
// fixture supplies one runtime, made current by a scope; tests about teardown, deep content,
// threads or frame numbering build their own. The journal is declared before the runtime because
// the Script service holds a pointer to it, so it has to outlive the runtime.
class Hazards : public ::testing::Test {
  protected:
    Journal journal;
    Runtime rt{TestOptions()};
    Runtime::Scope scope{rt};
    void SetUp() override { rt.Service<Script>().journal = &journal; }
};

// Counts live coroutine frames through a local that lives in each frame.
struct FrameCounter {
    // The target is fixed when the frame is created, so changing Sequencer::counter later affects
    // new frames only; older ones still decrement the integer they incremented.
    int* live;
    explicit FrameCounter(int* l) : live(l) { ++*live; }
    ~FrameCounter() { --*live; }
};

// Parent awaits Child, so one started sequence holds two frames, while Waiter never ends by itself
// and must be stopped. Each body records the steps it reaches, which shows exactly where a stopped
// sequence was cut off.
struct Sequencer : Component {
    SequenceHandle handle;
    int live = 0;
    int* counter = &live;  // where the frames count themselves
    std::vector<std::string> steps;
    // Calls the callback between two suspensions, while this frame is executing and Parent waits
    // on it. Whatever the callback stops, the code up to the next co_await still runs, so "child
    // after" is recorded even when "child end" is not.
    Sequence Child(std::function<void()> inside) {
        FrameCounter f(counter);
        steps.push_back("child");
        co_await NextFrame();
        inside();
        steps.push_back("child after");
        co_await NextFrame();
        steps.push_back("child end");
    }
    Sequence Parent(std::function<void()> inside) {
        FrameCounter f(counter);
        steps.push_back("parent");
        // The callback is moved into the child's own coroutine frame, since Child takes it by
        // value, and so stays alive across the child's suspensions.
        co_await Child(std::move(inside));
        steps.push_back("parent after child");
    }
    Sequence Waiter() {
        FrameCounter f(counter);
        for (;;) {
            co_await NextFrame();
            steps.push_back("waiter");
        }
    }
};

TEST_F(Hazards, SequenceStoppedFromInsideItsChildNeverResumesAndFreesEveryFrame) {
    auto* s = rt.CreateGameObject("s")->AddComponent<Sequencer>();
    struct Case {
        const char* name;
        std::function<void(Sequencer&)> stop;
    };
    const Case cases[] = {
        {"child stops the parent's handle", [](Sequencer& q) { q.StopSequence(q.handle); }},
        {"child stops all", [](Sequencer& q) { q.StopAllSequences(); }},
        {"child deactivates the object", [](Sequencer& q) { q.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the cases independent of their order, because the deactivating one leaves the
        // object inactive.
        s->gameObject().SetActive(true);
        s->steps.clear();
        // StartSequence runs the body up to its first suspension. The stop callback runs only in
        // the next Tick, by which time the handle has been assigned.
        s->handle = s->StartSequence(s->Parent([s, &c] { c.stop(*s); }));
        // Both frames already exist before any Tick: the parent is suspended on the child and the
        // child on NextFrame.
        EXPECT_EQ(s->live, 2);
        for (int i = 0; i < 4; ++i)
            rt.Tick(0.02f);
        // The first Tick runs the stop and then "child after". The other three would bring "child
        // end" and "parent after child" if either frame were still scheduled.
        EXPECT_EQ(s->steps, (std::vector<std::string>{"parent", "child", "child after"}));
        EXPECT_EQ(s->live, 0);
        EXPECT_EQ(rt.sequences().size(), 0u);
    }
}

// The three sequences fall due in one pass in the order they were started, so the callback in a's
// child removes two entries the pass has not reached yet: b's by its handle, c's by freeing the
// component that owns it.
TEST_F(Hazards, SequenceStoppingOrDestroyingAnotherDueInTheSamePassSkipsIt) {
    auto* a = rt.CreateGameObject("a")->AddComponent<Sequencer>();
    auto* b = rt.CreateGameObject("b")->AddComponent<Sequencer>();
    auto* c = rt.CreateGameObject("c")->AddComponent<Sequencer>();
    a->StartSequence(a->Parent([b, c] {
        b->StopSequence(b->handle);
        // From here on c is a dangling pointer, so the checks below look at b and at the runtime's
        // totals only.
        c->runtime().DestroyImmediate(&c->gameObject());
    }));
    b->handle = b->StartSequence(b->Waiter());
    c->StartSequence(c->Waiter());
    rt.Tick(0.02f);  // a's child runs first and ends b's and c's before their turn
    EXPECT_TRUE(b->steps.empty());
    // Not being resumed is not enough; the stopped frame must also have been destroyed.
    EXPECT_EQ(b->live, 0);
    // The child finishes in this frame and its parent continues in the same one, which empties the
    // sequence list.
    rt.Tick(0.02f);
    EXPECT_TRUE(b->steps.empty());
    EXPECT_EQ(a->steps.back(), "parent after child");
    EXPECT_EQ(rt.sequences().size(), 0u);
}

// One pass meets four changes to the timer list: a cancelled entry, a new one, a freed owner and a
// repeating timer that ends itself. With a 0.02 step, all the delays of 0.01 and 0.015 are due in
// the first Tick.
TEST_F(Hazards, TimerCancellingAddingOrFreeingAnotherComponentsTimersMidPass) {
    auto* a = rt.CreateGameObject("a")->AddComponent<Hooked>();
    auto* b = rt.CreateGameObject("b")->AddComponent<Hooked>();
    auto* c = rt.CreateGameObject("c")->AddComponent<Hooked>();
    std::vector<std::string> fired;
    // All due on the same pass; a fires first and rearranges the rest.
    a->Invoke("first", 0.01f, [&] {
        fired.push_back("a");
        b->CancelInvoke("doomed");
        // A timer added during a pass waits for the next one even with zero delay, so "b fresh" is
        // missing after the first Tick and present later.
        b->Invoke("fresh", 0.0f, [&] { fired.push_back("b fresh"); });
        rt.DestroyImmediate(&c->gameObject());
    });
    // The repeating timer cancels itself while its own callback runs. It must neither fire again
    // nor leave an entry behind, which the IsInvoking and size checks confirm.
    a->InvokeRepeating("self", 0.01f, 0.01f, [&] {
        fired.push_back("a self");
        a->CancelInvoke("self");
    });
    b->Invoke("doomed", 0.01f, [&] { fired.push_back("b doomed"); });
    // The control case: a timer of b that nobody cancels still fires in the same pass, so
    // cancelling "doomed" by name leaves b's other timers alone.
    b->Invoke("kept", 0.015f, [&] { fired.push_back("b kept"); });
    c->Invoke("freed", 0.01f, [&] { fired.push_back("c"); });
    rt.Tick(0.02f);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a self", "b kept"}));
    // Two more frames give cancelled or freed timers a chance to reappear; only "b fresh" may be
    // added.
    rt.Tick(0.02f);
    rt.Tick(0.02f);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a self", "b kept", "b fresh"}));
    EXPECT_FALSE(a->IsInvoking());
    EXPECT_EQ(rt.timers().size(), 0u);
}

// If a zero-delay timer could fire in the pass that added it, this callback would keep that pass
// going forever. Three ticks therefore give exactly three calls, with a fourth still pending at
// the end.
TEST_F(Hazards, TimerRescheduledWithNoDelayFromItsOwnCallbackFiresOncePerFrame) {
    auto* a = rt.CreateGameObject("a")->AddComponent<Hooked>();
    int fired = 0;
    // The function captures itself by reference in order to reschedule itself, so the variable has
    // to outlive each Tick that may call it.
    std::function<void()> again = [&] {
        ++fired;
        a->Invoke("again", 0.0f, again);
    };
    a->Invoke("again", 0.0f, again);
    for (int i = 0; i < 3; ++i)
        rt.Tick(0.02f);
    EXPECT_EQ(fired, 3);
}

// The journal and both counters live outside the inner block, so they can still be read after the
// runtime is gone. Inside it, the runtime is left with a persistent object and its child, an
// unfinished sequence, a distant timer and a delayed destroy.
TEST(HazardsTeardown, RuntimeWithWorkPendingDestroysEveryComponentOnceAndFreesEverything) {
    Journal journal;
    int liveFrames = 0;
    int timerFired = 0;
    {
        Runtime rt{TestOptions()};
        Runtime::Scope scope{rt};
        rt.Service<Script>().journal = &journal;
        GameObject* keeper = rt.CreateGameObject("keeper");
        keeper->AddComponent<Hooked>();
        DontDestroyOnLoad(keeper);
        GameObject* child = rt.CreateGameObject("child");
        child->AddComponent<Hooked>();
        child->transform().SetParent(&keeper->transform());
        auto* s = rt.CreateGameObject("sequences")->AddComponent<Sequencer>();
        s->gameObject().AddComponent<Hooked>();
        s->StartSequence(s->Parent([] {}));
        s->StartSequence(s->Waiter());
        // Due after 100 seconds while only 0.04 pass, so the callback can run only if teardown
        // fires pending timers, which it must not.
        s->Invoke("never", 100.0f, [&] { ++timerFired; });
        GameObject* later = rt.CreateGameObject("later");
        later->AddComponent<Hooked>();
        // This delayed destroy is still waiting when the runtime ends, so the object must be
        // destroyed by the teardown and not a second time by the pending request.
        Destroy(later, 50.0f);
        GameObject* now = rt.CreateGameObject("now");
        now->AddComponent<Hooked>();
        rt.Tick(0.02f);
        Destroy(now);  // outside a frame: at once
        rt.Tick(0.02f);
        // New frames now count in a variable that survives the component; s->live could not be
        // read after teardown.
        s->counter = &liveFrames;
        s->StartSequence(s->Waiter());
        EXPECT_EQ(liveFrames, 1);
        EXPECT_EQ(s->live, 1);  // the parent and its child have finished
    }
    EXPECT_EQ(liveFrames, 0);
    EXPECT_EQ(timerFired, 0);
    EXPECT_EQ(LifecycleViolations(journal, true), "");
    EXPECT_EQ(journal.Count("0.OnDestroy") + journal.Count("1.OnDestroy"), 2u);
}

class HazardsContent : public Hazards {
  protected:
    // Counts the error lines captured so far. The log accumulates over a test, so callers compare
    // the count before and after an action.
    size_t Errors() {
        size_t n = 0;
        for (const auto& line : rt.log().captured())
            n += line.level == LogLevel::Error;
        return n;
    }
};

// A template that nests itself, directly or through others, must be refused as a whole: a null
// result, no objects left, no hook recorded and one error rather than one per nesting level.
TEST_F(HazardsContent, SelfNestingTemplatesFailWithOneErrorAndLeaveNothing) {
    for (const char* name : {"Ouroboros", "PingA"}) {
        SCOPED_TRACE(name);
        const size_t before = rt.liveObjectCount();
        const size_t errors = Errors();
        EXPECT_EQ(Instantiate(name), nullptr);
        EXPECT_EQ(rt.liveObjectCount(), before);
        EXPECT_EQ(Errors(), errors + 1);
        EXPECT_EQ(rt.Service<Journal>().lines.size(), 0u);
    }
}

// The root's Linker points at its child and the child's points back, while the child's Recorder
// refers to its own object. Binding must cope with such cycles, and they must not keep anything
// alive once the root is destroyed.
TEST_F(HazardsContent, ReferenceCyclesBindBothWays) {
    GameObject* knot = Instantiate("Knot");
    ASSERT_NE(knot, nullptr);
    GameObject* loop = &knot->transform().Find("Loop")->gameObject();
    EXPECT_EQ(knot->GetComponent<Linker>()->target.get(), loop);
    EXPECT_EQ(loop->GetComponent<Linker>()->target.get(), knot);
    EXPECT_EQ(loop->GetComponent<Recorder>()->partner.get(), loop);
    Destroy(knot);
    EXPECT_EQ(rt.liveObjectCount(), 0u);
}

// A failing load must not touch the running scene: its objects stay, nothing of the new scene
// remains and no hook of either one runs. Both the immediate and the deferred way of loading are
// checked.
TEST_F(HazardsContent, SceneFailingAfterItsFirstObjectsRunsNoHookAndKeepsTheOldScene) {
    ASSERT_TRUE(rt.scenes().LoadSceneNow("Arena"));
    auto& recorded = rt.Service<Journal>();
    // Drops what Arena recorded while loading, so that any later line must come from the failed
    // load.
    recorded.lines.clear();
    const size_t before = rt.liveObjectCount();
    EXPECT_FALSE(rt.scenes().LoadSceneNow("HalfBroken"));
    EXPECT_EQ(recorded.lines.size(), 0u);
    EXPECT_EQ(rt.liveObjectCount(), before);
    EXPECT_EQ(rt.scenes().activeScene().name, "Arena");
    EXPECT_NE(GameObject::Find("Manager"), nullptr);
    EXPECT_EQ(GameObject::Find("Fine"), nullptr);
    // The same through a deferred load inside frames.
    SceneManager::LoadScene("HalfBroken");
    // The deferred load is carried out in this Tick, and its failure has to leave the same state
    // as the immediate one.
    rt.Tick(0.02f);
    EXPECT_EQ(rt.scenes().activeScene().name, "Arena");
    EXPECT_EQ(rt.liveObjectCount(), before);
}

// Parsing, building, activating and freeing all have to cope with a chain of 1000 nested objects.
TEST(HazardsDeep, DeepTreeBuildsActivatesAndFreesWithoutTrouble) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("kora-deep-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    constexpr int kDepth = 1000;
    {
        std::ofstream out(root / "templates" / "Deep.json");
        // Each round opens one object and its children array without closing them, so the next
        // object lands inside; the second loop writes one "]}" per level to close them all.
        for (int i = 0; i < kDepth; ++i)
            out << R"({"name": "n)" << i << R"(", "components": [{"type": "Recorder"}], "children": [)";
        out << R"({"name": "leaf"})";
        for (int i = 0; i < kDepth; ++i)
            out << "]}";
    }
    {
        // The runtime lives in its own block, so it is gone before its content directory is
        // removed.
        RuntimeOptions o = TestOptions();
        o.content = std::make_shared<ContentLibrary>(root.string());
        Runtime rt{o};
        Runtime::Scope scope{rt};
        GameObject* deep = Instantiate("Deep");
        ASSERT_NE(deep, nullptr);
        // The 1000 numbered objects plus the leaf make 1001.
        EXPECT_EQ(rt.liveObjectCount(), static_cast<size_t>(kDepth + 1));
        // The leaf carries no component, so n999 is the deepest object that can report a hook.
        EXPECT_EQ(rt.Service<Journal>().Count("n999.OnEnable"), 1u);
        rt.Tick(0.02f);
        deep->SetActive(false);
        EXPECT_EQ(rt.Service<Journal>().Count("n999.OnDisable"), 1u);
        Destroy(deep);
        EXPECT_EQ(rt.liveObjectCount(), 0u);
    }
    fs::remove_all(root);
}

// Both threads run the same fixed script on a runtime of their own and share only the content
// library, so interference would show as a crash, a data race or differing object counts.
TEST(HazardsThreads, TwoRuntimesTickOnTwoThreadsWithSharedContent) {
    auto content = std::make_shared<ContentLibrary>(TestContentRoot());
    auto play = [content](const char* name, int* objects) {
        RuntimeOptions o = TestOptions(name);
        o.content = content;
        Runtime rt{o};
        Runtime::Scope scope{rt};
        for (int i = 0; i < 40; ++i) {
            // The load requested in rounds 0, 10, 20 and 30 destroys the squad during the Tick. A
            // Ref turns empty when its object goes, where a raw pointer would dangle by the time
            // of the Destroy below.
            Ref<GameObject> squad = Instantiate("Squad");  // a scene load may take it first
            Instantiate(i % 2 == 0 ? "Knot" : "Nested");
            if (i % 10 == 0) SceneManager::LoadScene("Arena");
            rt.Tick(0.02f);
            Destroy(squad.get());
            rt.Tick(0.02f);
        }
        *objects = static_cast<int>(rt.liveObjectCount());
    };
    // Starting at -1 means two threads that never reported would agree with each other but still
    // fail the check for more than zero.
    int a = -1, b = -1;
    std::thread ta(play, "a", &a), tb(play, "b", &b);
    ta.join();
    tb.join();
    EXPECT_EQ(a, b);
    EXPECT_GT(a, 0);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// Counts how often the runtime calls it in the frame and GUI phases, and can run one callback from
// inside its frame phase.
struct CountingSystem : RuntimeSystem {
    int order = 0;
    int frames = 0;
    int guis = 0;
    std::function<void()> onFrame;
    int SystemOrder() const override { return order; }
    void OnFrame() override {
        ++frames;
        // The callback is moved out before it runs, so it fires once only, even if the system is
        // called again in later frames.
        if (auto f = std::exchange(onFrame, nullptr)) f();
    }
    void OnComponentGUI(Component&) override { ++guis; }
};

struct GuiAdder : Component {
    std::vector<std::unique_ptr<CountingSystem>>* made = nullptr;
    void OnGUI() override {
        // Enough new systems that the system list must grow while the GUI pass walks it.
        for (int i = 0; i < 16 && made->size() < 16; ++i) {
            // The runtime is handed raw pointers, so the systems are held by unique_ptr: their
            // addresses stay put when this vector grows.
            made->push_back(std::make_unique<CountingSystem>());
            runtime().AddSystem(made->back().get());
        }
    }
};

// With orders -10, 10 and 20, inserting early shifts late's place in the list and removing the
// last one shortens it, both during the walk. The pass must neither call late twice nor reach the
// removed system, and early joins only in the next frame.
TEST_F(Hazards, SystemsAddedOrRemovedDuringAPhaseNeitherRepeatNorSkipOthers) {
    CountingSystem late, early, removed;
    late.order = 10;
    early.order = -10;
    removed.order = 20;
    rt.AddSystem(&late);
    rt.AddSystem(&removed);
    // From inside its own phase, a system adds one that sorts before it and removes one after it.
    late.onFrame = [&] {
        rt.AddSystem(&early);
        rt.RemoveSystem(&removed);
    };
    rt.Tick(0.02f);
    EXPECT_EQ(late.frames, 1);
    EXPECT_EQ(removed.frames, 0);
    rt.Tick(0.02f);
    EXPECT_EQ(late.frames, 2);
    // A count of one after two frames shows that early did not run in the frame that added it.
    EXPECT_EQ(early.frames, 1);

    std::vector<std::unique_ptr<CountingSystem>> made;
    rt.CreateGameObject("gui")->AddComponent<GuiAdder>()->made = &made;
    rt.Tick(0.02f);
    rt.Tick(0.02f);
    ASSERT_EQ(made.size(), 16u);
    // The 16 systems are added in the GUI pass of the first of these two frames, so they get their
    // first frame call and first GUI call in the second. late was there for both and sees the
    // single component twice.
    EXPECT_EQ(made[0]->frames, 1);
    EXPECT_EQ(made[0]->guis, 1);
    EXPECT_EQ(late.guis, 2);
    // The systems are locals that die before the fixture's runtime, which would otherwise keep
    // pointers to them.
    for (auto& s : made)
        rt.RemoveSystem(s.get());
    rt.RemoveSystem(&late);
    rt.RemoveSystem(&early);
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

struct Loader : Component {
    std::vector<std::string>* log = nullptr;
    std::string label;
    // Takes the operation by value so that the frame holds its own reference while it waits. The
    // scene name is read only after resuming, which proves the swap has already happened by then.
    Sequence AwaitLoad(AsyncOperationPtr op) {
        FrameCounter f(&frames);
        co_await op;
        log->push_back(label + " sees " + SceneManager::GetActiveScene().name);
    }
    int frames = 0;
};

// Two sequences wait on one operation, but the load destroys the owner of one of them. That one
// must be dropped without resuming, while the persistent object's sequence continues in the new
// scene.
TEST_F(Hazards, SequencesAwaitingASceneLoadResumeOnlyWhereTheySurviveIt) {
    std::vector<std::string> log;
    GameObject* keep = rt.CreateGameObject("keep");
    DontDestroyOnLoad(keep);
    auto* kept = keep->AddComponent<Loader>();
    kept->log = &log;
    kept->label = "kept";
    auto* gone = rt.CreateGameObject("gone")->AddComponent<Loader>();
    gone->log = &log;
    gone->label = "gone";
    AsyncOperationPtr op = SceneManager::LoadSceneAsync("Arena");
    kept->StartSequence(kept->AwaitLoad(op));
    gone->StartSequence(gone->AwaitLoad(op));
    for (int i = 0; i < 4; ++i)
        rt.Tick(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"kept sees Arena"}));
    // The surviving sequence ran to its end and released its frame. gone cannot be asked the same,
    // as its component went with the old scene.
    EXPECT_EQ(kept->frames, 0);
    EXPECT_EQ(rt.sequences().size(), 0u);
}

struct Quitter : Component {
    Ref<GameObject> other;
    // Two of these point at each other, so whichever runs first destroys the other while the quit
    // hooks are being delivered. The last statement still uses this component after its own
    // destruction was requested, so it has to stay valid until the hook returns.
    void OnApplicationQuit() override {
        Destroy(other.get());
        Destroy(&gameObject());
        runtime().CreateGameObject("after quit")->transform().SetParent(&transform());
    }
};

TEST_F(Hazards, OnApplicationQuitMayDestroyAndCreateObjectsOutsideAFrame) {
    GameObject* a = rt.CreateGameObject("a");
    GameObject* b = rt.CreateGameObject("b");
    a->AddComponent<Quitter>()->other = b;
    b->AddComponent<Quitter>()->other = a;
    b->AddComponent<Hooked>();
    rt.Quit();
    EXPECT_TRUE(rt.application().isQuitting);
    EXPECT_EQ(GameObject::Find("a"), nullptr);
    EXPECT_EQ(GameObject::Find("b"), nullptr);
    EXPECT_EQ(LifecycleViolations(journal, true), "");
}

}  // namespace
}  // namespace kora::test

namespace kora::test {
namespace {

// A frame local that stops its component's sequences when the frame goes (as a scoped guard might).
struct StopOnExit {
    Component* owner;
    // Runs while the coroutine frame is being destroyed, so it re-enters StopAllSequences from
    // within the stop that is destroying it.
    ~StopOnExit() { owner->StopAllSequences(); }
};

struct GuardedSequencer : Component {
    int ends = 0;
    // The loop never ends, so the guard's destructor can run only when the frame is destroyed from
    // outside.
    Sequence Guarded() {
        StopOnExit guard{this};
        for (;;)
            co_await NextFrame();
    }
};

// With two guarded sequences, destroying the first frame asks to stop the second while the outer
// stop is still at work. Each frame must be destroyed exactly once. The destroying case has to
// stay last, because g dangles after it.
TEST_F(Hazards, FrameWhoseLocalsStopSequencesWhileItIsDestroyedGoesOnce) {
    auto* g = rt.CreateGameObject("g")->AddComponent<GuardedSequencer>();
    struct Case {
        const char* name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"stop all", [g] { g->StopAllSequences(); }},
        {"deactivate", [g] { g->gameObject().SetActive(false); }},
        {"destroy", [g] { Destroy(&g->gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->gameObject().SetActive(true);
        g->StartSequence(g->Guarded());
        g->StartSequence(g->Guarded());
        rt.Tick(0.02f);
        c.stop();
        EXPECT_EQ(rt.sequences().size(), 0u);
    }
}

}  // namespace
}  // namespace kora::test

namespace kora::test {

// Hooked reads nothing from d; the cast only silences the unused warning.
KORA_COMPONENT(Hooked) {
    (void)d;
}

namespace {

// The second load is requested from an Awake inside the first scene's swap. It must not be folded
// into that swap: a plain load takes one further frame and an async one two, so Relay on frame 2
// gives Arena on frame 3 or 4.
TEST_F(Hazards, LoadAskedForWhileAnotherSceneWakesWaitsForItsOwnFrames) {
    struct Case {
        const char* name;
        bool firstAsync;
        bool secondAsync;
        int firstSwap;   // frame on which Relay becomes active
        int secondSwap;  // frame on which Arena does
    };
    const Case cases[] = {
        {"load then load", false, false, 1, 2},
        {"async then load", true, false, 2, 3},
        {"async then async", true, true, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new runtime per case starts the frame count afresh, and its scope directs the static
        // SceneManager calls to it instead of the fixture's runtime.
        Runtime local{TestOptions()};
        Runtime::Scope s{local};
        Script& script = local.Service<Script>();
        script.target = "relay";
        script.hook = "Awake";
        script.action = [&c](Component&) {
            if (c.secondAsync) {
                SceneManager::LoadSceneAsync("Arena");
            } else {
                SceneManager::LoadScene("Arena");
            }
        };
        if (c.firstAsync) {
            SceneManager::LoadSceneAsync("Relay");
        } else {
            SceneManager::LoadScene("Relay");
        }
        // -1 means not seen yet, so only the first frame showing each scene is kept. Five frames
        // leave one to spare after the latest expected swap.
        int relayAt = -1, arenaAt = -1;
        for (int frame = 1; frame <= 5; ++frame) {
            local.Tick(0.02f);
            const std::string& name = local.scenes().activeScene().name;
            if (name == "Relay" && relayAt < 0) relayAt = frame;
            if (name == "Arena" && arenaAt < 0) arenaAt = frame;
        }
        EXPECT_EQ(relayAt, c.firstSwap);
        EXPECT_EQ(arenaAt, c.secondSwap);
    }
}

}  // namespace
}  // namespace kora::test
