// Deferred and delayed destroy, handles and children.

#include "engine_fixture.h"

namespace kora::test {
namespace {

class Destroying : public ::testing::Test {
  protected:
    Runtime rt{TestOptions()};
    Runtime::Scope scope{rt};
    // Bound to a service of rt, so it has to stay declared below it.
    Journal& journal = rt.Service<Journal>();
};

// Destroys its victim from inside Update, in the middle of a frame, and notes whether the handle
// still resolves right after the call. Once the victim is gone the handle tests false, and later
// updates do nothing.
struct SelfDestroyer : Component {
    Ref<GameObject> victim;
    bool sawAliveAfterDestroy = false;
    void Update() override {
        if (!victim) return;
        Destroy(victim.get());
        sawAliveAfterDestroy = victim.alive();  // still there until the frame ends
    }
};

TEST_F(Destroying, ObjectIsGoneAtTheEndOfTheFrameWithItsChildrenUnlessDetached) {
    GameObject* parent = rt.CreateGameObject("parent");
    parent->AddComponent<Recorder>();
    GameObject* child = rt.CreateGameObject("child");
    child->transform().SetParent(&parent->transform());
    GameObject* kept = rt.CreateGameObject("kept");
    kept->transform().SetParent(&parent->transform());
    Ref<GameObject> childRef(child);
    Ref<Recorder> recRef(parent->GetComponent<Recorder>());
    auto* killer = rt.CreateGameObject("killer")->AddComponent<SelfDestroyer>();
    killer->victim = parent;
    rt.Tick(0.02f);  // Start frame: killer's first Update destroys the parent
    EXPECT_TRUE(killer->sawAliveAfterDestroy);
    EXPECT_FALSE(killer->victim);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    // The destroy comes during Update, yet LateUpdate and OnGUI of the same frame still reach the
    // parent. OnDisable and OnDestroy follow, in that order, at the end of the frame.
    EXPECT_EQ(journal.Joined(),
              "parent.Awake parent.OnEnable parent.Start parent.FixedUpdate parent.Update parent.LateUpdate "
              "parent.OnGUI parent.OnDisable parent.OnDestroy");

    // Detached before the destroy, a child survives it.
    GameObject* p2 = rt.CreateGameObject("p2");
    GameObject* c2 = rt.CreateGameObject("c2");
    c2->transform().SetParent(&p2->transform());
    Ref<GameObject> c2Ref(c2);
    rt.Destroy(p2);  // outside a frame: at once
    EXPECT_FALSE(c2Ref);
    GameObject* p3 = rt.CreateGameObject("p3");
    GameObject* c3 = rt.CreateGameObject("c3");
    c3->transform().SetParent(&p3->transform());
    Ref<GameObject> c3Ref(c3);
    // Only the link to the parent decides: c3 has none when p3 goes, so it stays, while c2 went
    // together with p2.
    c3->transform().SetParent(nullptr);
    rt.Destroy(p3);
    EXPECT_TRUE(c3Ref);
    EXPECT_EQ(GameObject::Find("c3"), c3);
}

TEST_F(Destroying, DelayedDestroyWaitsForItsTime) {
    GameObject* go = rt.CreateGameObject("later");
    Ref<GameObject> ref(go);
    rt.Destroy(go, 0.1f);
    // Four frames bring the clock to 0.08 s, short of the 0.1 s delay. The two frames below bring
    // it to 0.12 s, past it.
    rt.Run(0.08f, 0.02f);
    EXPECT_TRUE(ref);
    rt.Run(0.04f, 0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(Destroying, ComponentDestroyEndsItsTimersAndLeavesTheObject) {
    GameObject* go = rt.CreateGameObject("host");
    auto* rec = go->AddComponent<Recorder>();
    int fired = 0;
    rec->InvokeRepeating("tick", 0.0f, 0.02f, [&] { ++fired; });
    rt.Tick(0.02f);
    EXPECT_GT(fired, 0);
    Destroy(rec);
    // Read after the destroy, so the next 0.1 s must add nothing. A timer still alive would fire
    // about five more times at its 0.02 s interval.
    const int before = fired;
    rt.Run(0.1f, 0.02f);
    EXPECT_EQ(fired, before);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(rt.timers().size(), 0u);
    // The transform cannot go on its own.
    Destroy(&go->transform());
    EXPECT_TRUE(rt.log().Contains("Can't destroy Transform component"));
    // Reading the name through the transform shows that both it and its object outlived the
    // refused destroy.
    EXPECT_NE(go->transform().gameObject().name(), "");
}

TEST_F(Destroying, HandlesOfFreedSlotsNeverResolveToTheirNewOccupant) {
    Ref<GameObject> old(rt.CreateGameObject("old"));
    rt.DestroyImmediate(old.get());
    GameObject* fresh = rt.CreateGameObject("fresh");  // reuses the slot
    // The slot is occupied again, so a handle that compared only the slot would now lead to fresh.
    // The old handle has to stay empty and unequal to a new one for the same slot.
    EXPECT_FALSE(old);
    EXPECT_NE(old, Ref<GameObject>(fresh));
    EXPECT_EQ(rt.liveObjectCount(), 1u);
}

}  // namespace
}  // namespace kora::test
