// Named timers and sequences.

#include "engine_fixture.h"

namespace kora::test {
namespace {

// The members depend on each other in declaration order: the scope needs the runtime, the object
// is created by it, and the component sits on that object.
class Timing : public ::testing::Test {
  protected:
    Runtime rt{TestOptions()};
    Runtime::Scope scope{rt};
    GameObject* go = rt.CreateGameObject("host");
    Recorder* host = go->AddComponent<Recorder>();
};

TEST_F(Timing, SeveralPendingTimersOfOneNameAllFireAndCancelStopsAllOfThem) {
    int a = 0, b = 0;
    host->Invoke("shot", 0.05f, [&] { ++a; });
    host->Invoke("shot", 0.05f, [&] { ++a; });
    host->Invoke("other", 0.05f, [&] { ++b; });
    rt.Run(0.1f, 0.02f);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    host->Invoke("shot", 0.05f, [&] { ++a; });
    host->Invoke("shot", 0.07f, [&] { ++a; });
    EXPECT_TRUE(host->IsInvoking("shot"));
    host->CancelInvoke("shot");
    host->CancelInvoke("nothing");  // no-op
    EXPECT_FALSE(host->IsInvoking("shot"));
    rt.Run(0.2f, 0.02f);
    EXPECT_EQ(a, 2);
}

// Timers can fire only on a tick, so the tolerance is slightly more than one 0.01 s step.
TEST_F(Timing, RepeatingTimerFiresAfterItsFirstDelayThenEveryPeriodEvenWhileDisabled) {
    std::vector<float> at;
    host->InvokeRepeating("beat", 0.1f, 0.05f, [&] { at.push_back(Time::time()); });
    host->SetEnabled(false);
    rt.Run(0.3f, 0.01f);
    ASSERT_GE(at.size(), 4u);
    EXPECT_NEAR(at[0], 0.1f, 0.011f);
    EXPECT_NEAR(at[1] - at[0], 0.05f, 0.011f);
    EXPECT_NEAR(at[3] - at[2], 0.05f, 0.011f);
    // A timer that cancels itself while firing stops at once.
    int n = 0;
    // The callback removes the very timer that is calling it. Without an immediate stop, a 0.01 s
    // period would raise the count again during the ten steps.
    host->InvokeRepeating("once", 0.0f, 0.01f, [&] {
        ++n;
        host->CancelInvoke("once");
    });
    rt.Run(0.1f, 0.01f);
    EXPECT_EQ(n, 1);
}

// The sequences append to "log" as they go, so its last entry tells how far one has come, and
// "flag" lets the test hold or release the two conditional waits.
struct Waiter : Component {
    std::vector<std::string> log;
    bool flag = false;
    // The tag is taken by value so that the coroutine frame owns a copy that is still valid after
    // the wait.
    Sequence Child(std::string tag) {
        log.push_back(tag + ".begin");
        co_await NextFrame();
        log.push_back(tag + ".end");
    }
    Sequence All() {
        log.push_back("start@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("next@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.1f);
        log.push_back("seconds");
        co_await WaitForFixedUpdate();
        // During a fixed step deltaTime reads as fixedDeltaTime, so this entry shows where the
        // sequence was resumed.
        log.push_back(Time::deltaTime() == Time::fixedDeltaTime() ? "fixed" : "fixed?");
        co_await WaitUntil([this] { return flag; });
        log.push_back("until");
        co_await WaitWhile([this] { return flag; });
        log.push_back("while");
        co_await Child("child");
        log.push_back("after child");
        co_await WaitForSecondsRealtime(0.05f);
        log.push_back("realtime");
        co_await WaitForEndOfFrame();
        log.push_back("end of frame");
    }
};

TEST_F(Timing, SequenceGoesThroughEveryWaitKind) {
    auto* w = go->AddComponent<Waiter>();
    rt.Tick(0.02f);
    w->StartSequence(w->All());
    EXPECT_EQ(w->log.back(), "start@1");  // ran synchronously to its first wait
    rt.Tick(0.02f);
    EXPECT_EQ(w->log.back(), "next@2");
    // The 0.1 s wait began on the previous tick. These 0.08 s fall short of it; the next 0.06 s
    // bring the total to 0.14 s, and the fixed step wait ends in that run too.
    rt.Run(0.08f, 0.02f);
    EXPECT_EQ(w->log.back(), "next@2");
    rt.Run(0.06f, 0.02f);
    EXPECT_EQ(w->log.back(), "fixed");
    // One flag steps through two waits: true ends WaitUntil but holds WaitWhile, and false
    // releases that on the next tick, which runs straight on into the child sequence.
    w->flag = true;
    rt.Tick(0.02f);
    EXPECT_EQ(w->log.back(), "until");
    w->flag = false;
    rt.Tick(0.02f);
    EXPECT_EQ(w->log.back(), "child.begin");
    // The child finishes and its awaiting parent continues within the same tick.
    rt.Tick(0.02f);
    EXPECT_EQ(w->log.back(), "after child");
    Time::SetTimeScale(0.0f);  // realtime waits ignore the time scale
    rt.Run(0.1f, 0.02f);
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(w->log.back(), "end of frame");
    EXPECT_EQ(rt.sequences().size(), 0u);
}

TEST_F(Timing, SequencesStopByHandleAllAtOnceAndWithTheirComponent) {
    auto* w = go->AddComponent<Waiter>();
    // The component is passed as a parameter and not captured, so it lives in the coroutine frame
    // after the call returns.
    auto loop = [](Waiter* self, std::string tag) -> Sequence {
        for (;;) {
            self->log.push_back(tag);
            co_await NextFrame();
        }
    };
    SequenceHandle a = w->StartSequence(loop(w, "a"));
    w->StartSequence(loop(w, "b"));
    w->StopSequence(a);
    rt.Tick(0.02f);
    // Starting a sequence runs it to its first wait, so "a" logged once before it was stopped. "b"
    // logged once at the start and once on the tick.
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "a"), 1);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "b"), 2);
    w->StopAllSequences();
    rt.Tick(0.02f);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "b"), 2);

    w->StartSequence(loop(w, "c"));
    w->SetEnabled(false);  // disabling keeps it running
    rt.Tick(0.02f);
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "c"), 2);
    // Disabling did not end the sequence, so it is the destruction of its component that must
    // empty the list.
    Destroy(w);
    rt.Tick(0.02f);
    EXPECT_EQ(rt.sequences().size(), 0u);
}

// The throw comes after a wait, so it happens inside Tick. It must end up in the log there and not
// reach the caller.
TEST_F(Timing, SequenceThatThrowsIsLoggedAndStopped) {
    auto* w = go->AddComponent<Waiter>();
    auto bad = []() -> Sequence {
        co_await NextFrame();
        throw std::runtime_error("boom");
    };
    w->StartSequence(bad());
    rt.Tick(0.02f);
    EXPECT_TRUE(rt.log().Contains("boom"));
    EXPECT_EQ(rt.sequences().size(), 0u);
}

}  // namespace
}  // namespace kora::test
