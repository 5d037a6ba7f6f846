/*
 * Checks which lists of gx_UpdateManager a component enters, in what order it is ticked, and what
 * happens when a list changes in the middle of a pass. Ticker components append a line per tick to
 * a Ticks service of their runtime; a test advances the runtime and compares the joined lines with
 * the expected order. The dispatcher has to exist before the components become active, so
 * DispatcherTest creates it in SetUp.
 */
#include <algorithm>
#include <functional>

#include "core/managed_behaviour.h"
#include "core/update_manager.h"
#include "core_fixture.h"

namespace kora {
namespace {

using test::CoreTest;

// Tick journal of one runtime: "<label>.<tick>" lines.
struct Ticks {
    std::vector<std::string> lines;
    // Joins the lines that end with suffix by single spaces; an empty suffix keeps them all. With
    // A.F, A.U and A.L recorded, the suffix .U gives "A.U".
    std::string Joined(std::string_view suffix = {}) const {
        std::string out;
        for (const auto& l : lines) {
            if (!suffix.empty() && !l.ends_with(suffix)) continue;
            out += (out.empty() ? "" : " ") + l;
        }
        return out;
    }
};

class Ticker : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(Ticker)
    std::string label;
    std::function<void()> onUpdate;  // runs inside this component's OnUpdate
    void OnUpdate() override {
        // Logged before the hook runs, so a component that disables or destroys itself in onUpdate
        // still has its own tick in the journal.
        Log("U");
        if (onUpdate) onUpdate();
    }
    void OnFixedUpdate() override { Log("F"); }
    void OnLateUpdate() override { Log("L"); }

  private:
    // The journal is looked up through the component's own runtime, so runtimes that exist side by
    // side don't mix their lines.
    void Log(const char* tick) { runtime().Service<Ticks>().lines.push_back(label + "." + tick); }
};

class SlowOnly : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(SlowOnly)
    std::vector<float> calls;
    void OnSlowUpdate() override { calls.push_back(Time::time()); }
};

class LateOnly : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(LateOnly)
    void OnLateUpdate() override {}
};

// Overrides a tick but forgets to declare it.
class Undeclared : public LateOnly {
  public:
    void OnUpdate() override {}
};

class DispatcherTest : public CoreTest {
  protected:
    gx_UpdateManager* manager = nullptr;

    void SetUp() override {
        manager = runtime.CreateGameObject("Dispatcher")->AddComponent<gx_UpdateManager>();
    }

    Ticker* Add(const std::string& label) {
        // AddComponent already enters the ticker in the lists. The label can follow because Log
        // reads it only when a tick runs.
        auto* t = runtime.CreateGameObject(label)->AddComponent<Ticker>();
        t->label = label;
        return t;
    }
    std::string Frame() {
        // Cleared first, so the result covers this one frame and nothing a test recorded earlier.
        runtime.Service<Ticks>().lines.clear();
        runtime.Tick(0.02f);  // exactly one physics step
        return runtime.Service<Ticks>().Joined();
    }
    // Neither runs a frame nor clears the journal, so it reports the updates since the last clear,
    // normally those of the latest Frame call.
    std::string Updates() { return runtime.Service<Ticks>().Joined(".U"); }
};

TEST_F(DispatcherTest, ComponentsEnterOnlyTheListsOfTheTicksTheyImplement) {
    Add("A");
    runtime.CreateGameObject("S")->AddComponent<SlowOnly>();
    runtime.CreateGameObject("Late")->AddComponent<LateOnly>();
    EXPECT_EQ(manager->regularUpdateArrayCount, 1);
    EXPECT_EQ(manager->fixedUpdateArrayCount, 1);
    EXPECT_EQ(manager->slowUpdateArrayCount, 1);
    // A and the LateOnly object make two late entries, while A alone is in the regular and fixed
    // lists and S alone in the slow one.
    EXPECT_EQ(manager->lateUpdateArrayCount, 2);
    EXPECT_EQ(manager->regularArray.size(), 1u);
    EXPECT_EQ(manager->lateArray.size(), 2u);
    EXPECT_EQ(Frame(), "A.F A.U A.L");
}

TEST_F(DispatcherTest, NothingTicksBeforeTheDispatchersFirstFrame) {
    Ticker* a = Add("A");
    a->isRegister = true;
    auto* slow = runtime.CreateGameObject("S")->AddComponent<SlowOnly>();
    EXPECT_FALSE(manager->Initializate);
    runtime.time().time = 10;  // a slow tick would be due
    // The passes are called by hand, so no runtime frame has run and Initializate is still false.
    // Each of them must then leave the journal and the slow calls empty.
    manager->FixedUpdate();
    manager->Update();
    manager->LateUpdate();
    EXPECT_EQ(runtime.Service<Ticks>().Joined(), "");
    EXPECT_TRUE(slow->calls.empty());
    runtime.time().time = 0;

    EXPECT_EQ(Frame(), "A.F A.U A.L");
    EXPECT_TRUE(manager->Initializate);
}

TEST_F(DispatcherTest, SlowTickFollowsItsIntervalAndNeverTheFrameRate) {
    auto* slow = runtime.CreateGameObject("S")->AddComponent<SlowOnly>();
    manager->SlowUpdateTime = 0.5f;
    for (int i = 0; i < 300; ++i)
        runtime.Tick(0.01f);  // 3 s of frames
    // Six intervals of 0.5 s fit in 3 s exactly. If each one overshoots by a 0.01 s frame, six
    // take 3.06 s and only five fit, so both counts are accepted.
    ASSERT_GE(slow->calls.size(), 5u);
    EXPECT_LE(slow->calls.size(), 6u);
    for (size_t i = 1; i < slow->calls.size(); ++i)
        EXPECT_GE(slow->calls[i] - slow->calls[i - 1], 0.5f - 1e-4f) << i;
    EXPECT_EQ(manager->regularUpdateArrayCount, 0);
}

TEST_F(DispatcherTest, ReEnablingAppendsAtTheEndOfEveryList) {
    Ticker* a = Add("A");
    Add("B");
    Add("C");
    a->SetEnabled(false);
    EXPECT_FALSE(a->isRegister);
    EXPECT_EQ(manager->regularUpdateArrayCount, 2);
    EXPECT_EQ(Frame(), "B.F C.F B.U C.U B.L C.L");
    a->SetEnabled(true);
    EXPECT_EQ(Frame(), "B.F C.F A.F B.U C.U A.U B.L C.L A.L");
    // Deactivating the object must act like disabling the component: A leaves every list, and on
    // its return it stands behind C again.
    a->gameObject().SetActive(false);
    EXPECT_EQ(Frame(), "B.F C.F B.U C.U B.L C.L");
    a->gameObject().SetActive(true);
    EXPECT_EQ(Frame(), "B.F C.F A.F B.U C.U A.U B.L C.L A.L");
}

TEST_F(DispatcherTest, ChangesDuringAPassSkipNobodyAndTickNobodyTwice) {
    // One change made during an update pass. Tickers A to D have the indices 0 to 3; actor is the
    // index of the one that calls act, and thisPass and nextPass are the updates expected in that
    // frame and in the one after it.
    struct Case {
        const char* name;
        int actor;  // whose OnUpdate acts
        std::function<void(std::vector<Ticker*>&)> act;
        const char* thisPass;
        const char* nextPass;
    };
    const Case cases[] = {
        {"removes itself", 1, [](auto& t) { t[1]->SetEnabled(false); }, "A.U B.U C.U D.U", "A.U C.U D.U"},
        {"removes an earlier one", 1, [](auto& t) { t[0]->SetEnabled(false); }, "A.U B.U C.U D.U",
         "B.U C.U D.U"},
        {"removes a later one", 1, [](auto& t) { t[2]->SetEnabled(false); }, "A.U B.U D.U", "A.U B.U D.U"},
        {"removes itself and the previous one", 2,
         [](auto& t) {
             // B and C both leave at or before the current position, so D moves from fourth to
             // second place. A pass that simply went on to the next position would miss it.
             t[1]->SetEnabled(false);
             t[2]->SetEnabled(false);
         },
         "A.U B.U C.U D.U", "A.U D.U"},
        {"re-enters an earlier one", 2,
         [](auto& t) {
             // A leaves the front and returns behind D while the pass is still running, so the
             // pass meets it a second time at its new place.
             t[0]->SetEnabled(false);
             t[0]->SetEnabled(true);
         },
         "A.U B.U C.U D.U A.U", "B.U C.U D.U A.U"},
        {"destroys itself", 1, [](auto& t) { Destroy(&t[1]->gameObject()); }, "A.U B.U C.U D.U",
         "A.U C.U D.U"},
    };
    for (const Case& c : cases) {
        // A fresh runtime for each case keeps the lists and the journal free of the changes made
        // by the case before.
        Runtime rt(test::CoreOptions(c.name));
        Runtime::Scope s(rt);
        rt.CreateGameObject("Dispatcher")->AddComponent<gx_UpdateManager>();
        std::vector<Ticker*> t;
        for (const char* label : {"A", "B", "C", "D"}) {
            t.push_back(rt.CreateGameObject(label)->AddComponent<Ticker>());
            t.back()->label = label;
        }
        // Limits the change to the first frame, so the second one shows the order it left behind
        // instead of changing it again.
        bool once = true;
        t[static_cast<size_t>(c.actor)]->onUpdate = [&] {
            if (once) c.act(t);
            once = false;
        };
        rt.Tick(0.01f);
        EXPECT_EQ(rt.Service<Ticks>().Joined(".U"), c.thisPass) << c.name;
        rt.Service<Ticks>().lines.clear();
        rt.Tick(0.01f);
        EXPECT_EQ(rt.Service<Ticks>().Joined(".U"), c.nextPass) << c.name;
    }
}

TEST_F(DispatcherTest, AdditionDuringAPassIsReachedInThatPass) {
    Ticker* a = Add("A");
    a->onUpdate = [&] {
        a->onUpdate = nullptr;
        Add("B");
    };
    Frame();
    EXPECT_EQ(Updates(), "A.U B.U");
}

TEST_F(DispatcherTest, DestroyAndRemovalLeaveNoEntries) {
    Ticker* a = Add("A");
    Add("B");
    gx_UpdateManager::RemoveSpecificItemAndDestroyIt(a);
    // The entry must be gone as soon as the call returns, before any further frame.
    EXPECT_EQ(manager->regularUpdateArrayCount, 1);
    Frame();
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_EQ(Updates(), "B.U");

    // B is still alive here, so this tick also runs with a component whose dispatcher has gone.
    Destroy(&manager->gameObject());
    runtime.Tick(0.01f);
    EXPECT_EQ(gx_UpdateManager::instance(), nullptr);
}

TEST_F(CoreTest, WithoutADispatcherComponentsWaitForReactivation) {
    auto* t = runtime.CreateGameObject("A")->AddComponent<Ticker>();
    t->label = "A";
    EXPECT_TRUE(t->isRegister) << "registered even though nothing was entered";
    auto* manager = runtime.CreateGameObject("Dispatcher")->AddComponent<gx_UpdateManager>();
    EXPECT_EQ(gx_UpdateManager::instance(), manager);
    EXPECT_EQ(manager->regularUpdateArrayCount, 0);
    runtime.Tick(0.01f);
    EXPECT_EQ(runtime.Service<Ticks>().Joined(), "");
    // A dispatcher that appears later doesn't collect components that are already active.
    // Switching the component off and on is what enters it.
    t->SetEnabled(false);
    t->SetEnabled(true);
    runtime.Tick(0.01f);
    EXPECT_EQ(runtime.Service<Ticks>().Joined(".U"), "A.U");
}

TEST_F(DispatcherTest, AClassThatForgetsToDeclareItsTicksIsReported) {
    runtime.CreateGameObject("X")->AddComponent<Undeclared>();
    EXPECT_EQ(Errors("does not declare GX_MANAGED_TICKS"), 1u);
    // Undeclared inherits the late tick that LateOnly declares, so it still enters that list
    // although its OnUpdate is reported.
    EXPECT_EQ(manager->lateUpdateArrayCount, 1);
}

}  // namespace
}  // namespace kora
