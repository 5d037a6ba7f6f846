/*
 * Runs the life of a client: each Tick clamps time, handles pending scene loads and queued jobs,
 * then takes systems and components through a fixed series of phases that ends with destruction.
 * Creation registers an object with the handle table, the owner list and a scene; freeing undoes
 * this once the last hooks have run. Destroy calls normally just queue, and the queues drain at
 * the end of a frame or, outside one, when the outermost HookScope closes. Engine entry points
 * that may run hooks open a Scope first, so static calls made by a hook reach the right runtime.
 */
#include "platform/engine/runtime.h"

#include <algorithm>
#include <cmath>

namespace kora {

namespace {
thread_local Runtime* tCurrent = nullptr;

// Entry i here and entry i of kListBits describe the same hook. Loops index both up to
// kHookListCount, so a new hook needs an entry in each, at the same position.
constexpr HookList kLists[] = {HookList::Update, HookList::FixedUpdate, HookList::LateUpdate,
                               HookList::OnGUI};
constexpr uint32_t kListBits[] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookOnGUI};
}  // namespace

Runtime* Runtime::Current() {
    return tCurrent;
}

// Aborts instead of returning null, so callers may use the reference unchecked. Code that can run
// outside a Scope should test Current() first.
Runtime& Runtime::Get() {
    if (tCurrent == nullptr) {
        std::fprintf(stderr, "kora: engine call with no current runtime\n");
        std::abort();
    }
    return *tCurrent;
}

// Scopes nest like a stack: each remembers the runtime it replaced, so one runtime can call into
// another on the same thread and control returns to the first.
Runtime::Scope::Scope(Runtime& runtime) : previous_(tCurrent) {
    tCurrent = &runtime;
}
Runtime::Scope::~Scope() {
    tCurrent = previous_;
}

// Inside a frame the queues wait for the end-of-frame step in Tick. ProcessDeferredDestroys opens
// a HookScope of its own, but leaves both queues empty, so closing that one doesn't start another
// round.
Runtime::HookScope::~HookScope() {
    if (--runtime_.hookDepth_ > 0 || runtime_.inFrame_) return;
    if (!runtime_.pendingDestroyObjects_.empty() || !runtime_.pendingDestroyComponents_.empty())
        runtime_.ProcessDeferredDestroys();
}

// The initializers read options_, not the parameter, which has been moved from by then. This
// relies on options_ being declared before the members built from it.
Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      log_(std::make_unique<Logger>(options_.name, options_.consoleLog, options_.logFile)),
      random_(options_.seed),
      content_(options_.content ? options_.content : std::make_shared<ContentLibrary>()) {
    Scope scope(*this);
    scenes_ = std::make_unique<SceneSystem>(*this);
}

Runtime::~Runtime() {
    Scope scope(*this);
    // Objects first (their OnDisable/OnDestroy may still use services), then services newest first.
    for (Scene* scene : {&scenes_->activeScene(), &scenes_->dontDestroyScene()}) {
        // FreeObject takes the root out of this list, so back() is read afresh each turn and the
        // loop also covers roots that an OnDestroy adds.
        while (!scene->roots.empty())
            FreeObject(scene->roots.back(), true);
    }
    // Picks up whatever is in neither root list. The last object may be a child; FreeObject then
    // detaches it from its parent.
    while (!objects_.empty())
        FreeObject(objects_.back().get(), true);
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it)
        services_.erase(*it);
    systems_.clear();
}

// Opened on first use, so a runtime that never touches preferences never opens a store. An empty
// path in the options selects the default location.
PrefsStore& Runtime::prefs() {
    if (!prefs_) {
        Scope scope(*this);
        prefs_ = std::make_unique<PrefsStore>(options_.prefsPath.empty() ? PrefsStore::DefaultPath()
                                                                         : options_.prefsPath);
    }
    return *prefs_;
}

void Runtime::AddSystem(RuntimeSystem* system) {
    if (system == nullptr) return;
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    if (std::find(addedSystems_.begin(), addedSystems_.end(), system) != addedSystems_.end()) return;
    // Inserting now would shift the entries that a running pass walks by index, so a system could
    // be called twice or missed. It is parked until EndSystemPass.
    if (systemPasses_ > 0) {
        addedSystems_.push_back(system);
        return;
    }
    InsertSystem(system);
}

void Runtime::InsertSystem(RuntimeSystem* system) {
    // Holes left by removals would break the ordered search.
    systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
    // Stable by order: equal orders keep their registration order.
    auto at = std::upper_bound(
        systems_.begin(), systems_.end(), system,
        [](RuntimeSystem* a, RuntimeSystem* b) { return a->SystemOrder() < b->SystemOrder(); });
    systems_.insert(at, system);
}

// Leaves a null hole instead of erasing, which keeps the indices of a running pass valid. The
// system is also dropped from the parked list, in case it was added and removed within one pass.
void Runtime::RemoveSystem(RuntimeSystem* system) {
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it != systems_.end()) *it = nullptr;  // compacted after the current phase
    addedSystems_.erase(std::remove(addedSystems_.begin(), addedSystems_.end(), system), addedSystems_.end());
}

template <class Fn>
void Runtime::ForSystems(Fn&& fn) {
    ++systemPasses_;
    for (size_t i = 0; i < systems_.size(); ++i) {
        if (systems_[i] != nullptr) fn(*systems_[i]);
    }
    // Passes can nest, for example when a system loads a scene and NotifySceneLoaded starts
    // another pass. Only the outermost one may compact the list.
    if (--systemPasses_ == 0) EndSystemPass();
}

void Runtime::EndSystemPass() {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
    if (addedSystems_.empty()) return;
    auto added = std::move(addedSystems_);
    addedSystems_.clear();
    for (RuntimeSystem* s : added)
        InsertSystem(s);
}

void Runtime::Tick(float dt) {
    Scope scope(*this);
    // The negated comparison also catches NaN, which fails every comparison. Negative, NaN and
    // infinite steps all become a frame of zero length, so the clocks never run backwards or turn
    // into NaN.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    inFrame_ = true;
    TimeState& t = time_;
    t.frameCount++;
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.realtimeSinceStartup += dt;
    // The cap applies before the scale. With a maximum of 0.1 and a time scale of 2, a dt of 0.5
    // advances game time by 0.2 while unscaled time advances by the full 0.5.
    t.deltaTime = std::min(dt, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;

    // Scene loads asked for during the last frame, then work deferred to this frame.
    scenes_->ProcessPendingLoad();
    if (!nextFrame_.empty()) {
        // The queue is moved out first, so a job that calls RunNextFrame queues for the following
        // frame instead of extending the vector being walked.
        auto jobs = std::move(nextFrame_);
        nextFrame_.clear();
        for (auto& job : jobs)
            job();
    }
    ForSystems([](RuntimeSystem& s) { s.OnBeginFrame(); });
    // 1. network pump
    ForSystems([](RuntimeSystem& s) { s.OnNetworkPump(); });
    // 2. start hooks
    RunStarts();
    // 3. fixed steps
    RunFixedSteps(t.deltaTime);
    // 4. frame hooks
    ForSystems([](RuntimeSystem& s) { s.OnFrame(); });
    lists_.ForEach(HookList::Update, [](Component& c) {
        // A component enabled after RunStarts is already in the list but hasn't had its Start, so
        // it is passed over until the next frame's RunStarts has reached it.
        if (c.started_) c.Update();
    });
    // 5. timers, then sequences waiting on time, frames or conditions
    timers_.FireDue(t.time);
    sequences_.Resume(SequenceRunner::Phase::Frame, t);
    ForSystems([](RuntimeSystem& s) { s.OnAfterFrame(); });
    // 6. after-frame hooks
    lists_.ForEach(HookList::LateUpdate, [](Component& c) {
        if (c.started_) c.LateUpdate();
    });
    // 7. immediate-mode GUI
    ForSystems([](RuntimeSystem& s) { s.OnBeginGUI(); });
    // Not a system pass: a system created by an OnGUI (the GUI state) serves the next component at once.
    lists_.ForEach(HookList::OnGUI, [this](Component& c) {
        if (!c.started_) return;
        for (size_t i = 0; i < systems_.size(); ++i) {
            if (systems_[i] != nullptr) systems_[i]->OnComponentGUI(c);
        }
        c.OnGUI();
    });
    ForSystems([](RuntimeSystem& s) { s.OnEndGUI(); });
    // 8. end of frame: sequences, deferred destroys, outgoing flush
    sequences_.Resume(SequenceRunner::Phase::EndOfFrame, t);
    // inFrame_ is still true here, so Destroy calls made by OnDestroy only queue, and the loop
    // inside picks them up in this same call.
    ProcessDeferredDestroys();
    ForSystems([](RuntimeSystem& s) { s.OnEndOfFrame(); });
    inFrame_ = false;
}

void Runtime::Run(float seconds, float dt) {
    if (dt <= 0.0f) return;
    // The small subtraction absorbs float error in the division: a quotient of 60.00001 gives 60
    // frames, not 61. A real fraction still rounds up, so 2.5 gives 3.
    const auto frames = static_cast<int64_t>(std::ceil(seconds / dt - 1e-4f));
    for (int64_t i = 0; i < frames && !application_.quitRequested; ++i)
        Tick(dt);
}

void Runtime::RunStarts() {
    // Components enabled during a Start get theirs in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (c == nullptr) continue;
        // Cleared even when Start is skipped below: a component disabled before its turn can then
        // be queued again by its next enable.
        c->startQueued_ = false;
        if (!c->activeAndEnabled_ || c->started_) continue;
        // Set before the call, so a Start that disables and re-enables its own component doesn't
        // queue a second Start.
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void Runtime::RunFixedSteps(float scaledDt) {
    TimeState& t = time_;
    // Time short of a full step carries over. With a step of 0.02, adding 0.05 to an empty
    // accumulator runs two steps and keeps 0.01 for the next frame.
    fixedAccumulator_ += scaledDt;
    // A small tolerance so 0.06 s of 0.02 s steps gives three steps despite float rounding.
    const float step = t.fixedDeltaTime;
    // A step of zero or less would never drain the accumulator, so it turns fixed steps off
    // instead of looping forever.
    while (step > 0.0f && fixedAccumulator_ >= step - 1e-5f) {
        fixedAccumulator_ -= step;
        t.inFixedStep = true;
        t.fixedTime += step;
        t.fixedStepCount++;
        lists_.ForEach(HookList::FixedUpdate, [](Component& c) {
            if (c.started_) c.FixedUpdate();
        });
        ForSystems([step](RuntimeSystem& s) { s.OnPhysicsStep(step); });
        ForSystems([](RuntimeSystem& s) { s.OnAfterPhysicsStep(); });
        sequences_.Resume(SequenceRunner::Phase::FixedUpdate, t);
        t.inFixedStep = false;
    }
    // The tolerance can overdraw slightly: 0.019995 passes for a step of 0.02 and leaves
    // -0.000005. Resetting to zero keeps that debt out of the next frame.
    if (fixedAccumulator_ < 0.0f) fixedAccumulator_ = 0.0f;
}

GameObject* Runtime::CreateGameObject(std::string name, Scene* scene, bool constructing) {
    Scope scope(*this);
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject* go = owned.get();
    go->name_ = std::move(name);
    go->runtime_ = this;
    go->constructing_ = constructing;
    go->table_ = &handles_;
    go->handle_ = handles_.Register(go);
    // Taken before push_back, so it equals the slot the object is about to get. ReleaseTree
    // depends on this index to find the owner without a search.
    go->ownerIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    go->scene_ = scene != nullptr ? scene : &scenes_->activeScene();
    scenes_->AddRoot(*go);
    auto transform = std::unique_ptr<Transform>(new Transform());
    go->transform_ = transform.get();
    go->AddComponentInstance(std::move(transform), 0);
    // An object under construction stays without hooks here; its builder activates it once the
    // tree is complete.
    if (!constructing) go->RefreshActive(true);
    return go;
}

void Runtime::RunAwake(Component* c) {
    if (c->awoken_) return;
    HookScope hooks(*this);
    // Set before the call, so Awake can't be entered twice. The flag also decides later whether
    // the component gets an OnDestroy.
    c->awoken_ = true;
    c->Awake();
}

void Runtime::NotifyActiveAndEnabled(Component* c, bool now) {
    if (c->activeAndEnabled_ == now) return;
    HookScope hooks(*this);
    // Set before any hook, so if OnEnable or OnDisable leads back here with the same state, the
    // check at the top ends the call.
    c->activeAndEnabled_ = now;
    for (int i = 0; i < kHookListCount; ++i) {
        if ((c->hooks_ & kListBits[i]) == 0) continue;
        if (now) {
            lists_.Add(kLists[i], c);
        } else {
            lists_.Remove(kLists[i], c);
        }
    }
    if (now) {
        // A component gets one Start in its life, however often it is toggled. startQueued_
        // prevents a second entry when it is disabled and enabled again before RunStarts reaches
        // it.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.emplace_back(c);
        }
        c->OnEnable();
    } else {
        c->OnDisable();
    }
}

void Runtime::NotifySceneLoaded() {
    ForSystems([](RuntimeSystem& s) { s.OnSceneLoaded(); });
}

void Runtime::RunNextFrame(std::function<void()> fn) {
    nextFrame_.push_back(std::move(fn));
}

void Runtime::Destroy(GameObject* object, float delay) {
    if (object == nullptr || object->destroyRequested()) return;
    if (delay > 0.0f) {
        // The deadline is in scaled game time, so a time scale of 0 holds it back.
        // destroyRequested_ stays unset until then, which lets an earlier Destroy without delay
        // still take effect.
        delayedDestroys_.push_back(
            DelayedDestroy{static_cast<double>(time_.time) + delay, Ref<Object>(object)});
        return;
    }
    object->destroyRequested_ = true;
    pendingDestroyObjects_.emplace_back(object);
    if (!inFrame_ && hookDepth_ == 0) ProcessDeferredDestroys();
}

void Runtime::Destroy(Component* component, float delay) {
    if (component == nullptr || component->destroyRequested()) return;
    if (dynamic_cast<Transform*>(component) != nullptr) {
        log_->Error(
            "Can't destroy Transform component of '" + component->name() +
            "'. If you want to destroy the game object, please call Destroy on the game object instead.");
        return;
    }
    if (delay > 0.0f) {
        delayedDestroys_.push_back(
            DelayedDestroy{static_cast<double>(time_.time) + delay, Ref<Object>(component)});
        return;
    }
    component->destroyRequested_ = true;
    pendingDestroyComponents_.emplace_back(component);
    if (!inFrame_ && hookDepth_ == 0) ProcessDeferredDestroys();
}

void Runtime::DestroyImmediate(GameObject* object) {
    // An object whose tree is already running its last hooks goes when they end.
    if (object == nullptr || object->freeing_) return;
    Scope scope(*this);
    object->destroyRequested_ = true;
    FreeObject(object, true);
}

// Skips OnDisable and OnDestroy but does the same detaching and releasing as a normal free.
void Runtime::FreeSilently(GameObject* object) {
    if (object != nullptr) FreeObject(object, false);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (object != nullptr) scenes_->MoveToPersistent(*object);
}

void Runtime::ProcessDeferredDestroys() {
    // Keeps the depth above zero, so the HookScopes inside FreeObject and FreeComponent can't
    // start a nested drain while the loops below are running.
    HookScope hooks(*this);
    if (!delayedDestroys_.empty()) {
        const double now = time_.time;
        for (size_t i = 0; i < delayedDestroys_.size();) {
            if (delayedDestroys_[i].at > now) {
                ++i;
                continue;
            }
            // Null if the target was freed in the meantime. Both casts then give null and the
            // entry is simply dropped. The index isn't advanced after the erase, because the next
            // entry has moved into this slot.
            Object* target = delayedDestroys_[i].target.get();
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            if (auto* go = dynamic_cast<GameObject*>(target)) {
                if (!go->destroyRequested_) {
                    go->destroyRequested_ = true;
                    pendingDestroyObjects_.emplace_back(go);
                }
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                if (!c->destroyRequested_) {
                    c->destroyRequested_ = true;
                    pendingDestroyComponents_.emplace_back(c);
                }
            }
        }
    }
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
        // Each batch is moved out before it is walked, since hooks can add to the queues. The
        // references are checked one by one because an earlier free may have taken a later entry
        // with it.
        auto components = std::move(pendingDestroyComponents_);
        pendingDestroyComponents_.clear();
        for (auto& ref : components) {
            if (Component* c = ref.get()) FreeComponent(c);
        }
        auto objects = std::move(pendingDestroyObjects_);
        pendingDestroyObjects_.clear();
        for (auto& ref : objects) {
            if (GameObject* go = ref.get()) FreeObject(go, true);
        }
    }
}

namespace {
// Lists parents before their children, the order in which OnDestroy runs. FreeObject walks the
// list backwards to release children first.
void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* child : go.transform().children())
        CollectTree(child->gameObject(), out);
}
}  // namespace

void Runtime::FreeObject(GameObject* object, bool runHooks) {
    Scope scope(*this);
    HookScope hooks(*this);
    std::vector<GameObject*> tree;
    CollectTree(*object, tree);
    // Frozen: no object joins or leaves the tree while its hooks run, so `tree` stays exact.
    for (GameObject* go : tree) {
        go->destroyRequested_ = true;
        go->freeing_ = true;
    }
    if (runHooks) {
        // OnDisable down the tree, then OnDestroy of every component that woke up.
        object->RefreshActive(false);
        for (GameObject* go : tree) {
            // Walked by index with the size read again each time, so an OnDestroy that changes the
            // component list doesn't leave a dangling iterator.
            for (size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c->awoken_) c->OnDestroy();
            }
        }
    }
    // Detach the whole tree from its parent or scene, then free bottom-up.
    if (Transform* parent = object->transform_->parent_) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform_), siblings.end());
        object->transform_->parent_ = nullptr;
    } else {
        scenes_->RemoveRoot(*object);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        ReleaseTree(*it);
}

// Releases the one object given, not its children; FreeObject calls it for each object of the
// tree.
void Runtime::ReleaseTree(GameObject* go) {
    for (auto& c : go->components_) {
        // After a normal free the components are already disabled. This branch matters when hooks
        // were skipped, and keeps the frame lists free of pointers to deleted components.
        if (c->activeAndEnabled_) {
            for (int i = 0; i < kHookListCount; ++i)
                lists_.Remove(kLists[i], c.get());
            c->activeAndEnabled_ = false;
        }
        timers_.CancelAll(c.get());
        sequences_.StopAll(c.get());
        handles_.Release(c->handle_);
    }
    handles_.Release(go->handle_);
    go->components_.clear();
    // Swap-remove from the owner list; the moved object learns its new index.
    const size_t index = go->ownerIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[index]);
    // Keeps removal at constant cost. Freeing slot 1 of 5 moves the object from slot 4 into slot
    // 1, sets its ownerIndex_ to 1 and pops the end. The order of objects_ therefore means
    // nothing.
    if (index + 1 != objects_.size()) {
        objects_[index] = std::move(objects_.back());
        objects_[index]->ownerIndex_ = index;
    }
    objects_.pop_back();
    // The object is deleted last, when objects_ and its indices are consistent again.
    owned.reset();
}

void Runtime::FreeComponent(Component* c) {
    Scope scope(*this);
    HookScope hooks(*this);
    GameObject& go = *c->gameObject_;
    // Runs OnDisable and leaves the frame lists before OnDestroy, the same order as for a whole
    // object.
    if (c->activeAndEnabled_) NotifyActiveAndEnabled(c, false);
    if (c->awoken_) c->OnDestroy();
    timers_.CancelAll(c);
    sequences_.StopAll(c);
    handles_.Release(c->handle_);
    auto& list = go.components_;
    // Looked up only after the hooks have run, because they may have moved entries. Erasing the
    // entry deletes the component, so c must not be used afterwards.
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void Runtime::Quit() {
    Scope scope(*this);
    HookScope hooks(*this);  // objects destroyed by OnApplicationQuit go after every object had its call
    // Both flags are set before the walk, so OnApplicationQuit hooks already see the application
    // as quitting. Run stops before its next Tick.
    application_.quitRequested = true;
    application_.isQuitting = true;
    scenes_->ForEachObject([](GameObject& go) {
        for (size_t i = 0; i < go.components().size(); ++i)
            go.components()[i]->OnApplicationQuit();
    });
}

}  // namespace kora
