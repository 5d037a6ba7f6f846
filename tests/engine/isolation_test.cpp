// Several runtimes in one process are several clients: nothing written in one shows in another.

#include "engine_fixture.h"

namespace kora::test {
namespace {

// Writes a timer, a log line, a preference and an object through one runtime, then runs and
// inspects a second one sharing its content to check that nothing crossed over. A Scope makes its
// runtime the current one, so static calls such as Debug::Log act on it. Random generators are
// checked for repeatable draws and for their bounds.
TEST(Isolation, TimersLogsPrefsObjectsAndRandomnessStayInTheirRuntime) {
    auto content = std::make_shared<ContentLibrary>(TestContentRoot());
    RuntimeOptions oa = TestOptions("a"), ob = TestOptions("b");
    oa.content = ob.content = content;  // read-only content may be shared
    Runtime a(oa), b(ob);
    int firedA = 0;
    {
        Runtime::Scope s(a);
        auto* rec = a.CreateGameObject("only-in-a")->AddComponent<Recorder>();
        rec->Invoke("t", 0.05f, [&] { ++firedA; });
        Debug::Log("hello from a");
        PlayerPrefs::SetInt("Coins", 5);
    }
    // Runs b for four times the timer's delay, so a shared timer list would have fired it.
    b.Run(0.2f, 0.02f);
    EXPECT_EQ(firedA, 0);
    {
        Runtime::Scope s(b);
        EXPECT_EQ(GameObject::Find("only-in-a"), nullptr);
        EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
        EXPECT_FALSE(b.log().Contains("hello from a"));
        EXPECT_EQ(b.Service<Journal>().lines.size(), 0u);
    }
    a.Run(0.1f, 0.02f);
    EXPECT_EQ(firedA, 1);
    EXPECT_TRUE(a.log().Contains("hello from a"));
    // Same seed, same draws, whatever the other runtime did meanwhile.
    RuntimeOptions oc = TestOptions("c");
    oc.seed = a.random().NextUInt() == 0 ? 2 : 1;
    Runtime c(oc), d(oc);
    c.random().Range(0, 10);
    Runtime::Scope s(d);
    RandomGenerator fresh(oc.seed);
    // Repeats the draw c has already made, so both generators stand at the same point.
    fresh.Range(0, 10);
    EXPECT_EQ(c.random().NextUInt(), fresh.NextUInt());
    EXPECT_EQ(Runtime::Current(), &d);
}

TEST(Isolation, RandomRangesKeepTheirBounds) {
    RandomGenerator r(42);
    int seenMax = 0;
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        // Reaching 6 but never 7 shows that the integer range excludes its upper bound.
        seenMax = std::max(seenMax, v);
        const float f = r.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(r.insideUnitCircle().sqrMagnitude(), 1.0f);
    }
    EXPECT_EQ(seenMax, 6);
    EXPECT_EQ(r.Range(5, 5), 5);
    // An inverted range returns its first argument, just as an empty one does.
    EXPECT_EQ(r.Range(5, 2), 5);
}

}  // namespace
}  // namespace kora::test
