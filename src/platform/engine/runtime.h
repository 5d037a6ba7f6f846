#pragma once
// One client = one Runtime. Everything the game treats as process-wide (time, log, random generator,
// preferences, objects, scenes, subsystems and the game's own statics) lives here. A thread-local pointer
// names the runtime that is running; static facades (Time, Debug, Random, PlayerPrefs) go through it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/component_lists.h"
#include "platform/engine/content_library.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/random_generator.h"
#include "platform/engine/runtime_system.h"
#include "platform/engine/scene_system.h"
#include "platform/engine/sequence_runner.h"
#include "platform/engine/time.h"
#include "platform/engine/timer_queue.h"

namespace kora {

struct RuntimeOptions {
    std::string name = "client";  // shows in log lines
    uint64_t seed = 1;
    std::shared_ptr<ContentLibrary> content;  // shared read-only content; a runtime makes its own if null
    std::string prefsPath = ":memory:";       // the device store; PrefsStore::DefaultPath() for the real one
    bool consoleLog = true;
    std::string logFile;  // also append the log here when set
};

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime running on this thread, or null.
    static Runtime* Current();
    static Runtime& Get();  // Current(), which must exist

    // Makes a runtime current for a scope and restores the previous one after.
    class Scope {
      public:
        explicit Scope(Runtime& runtime);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Runtime* previous_;
    };

    // Advances one frame of `dt` seconds (unscaled) in the fixed frame order.
    void Tick(float dt);
    // Ticks `seconds` of frames of `dt` each.
    void Run(float seconds, float dt = 1.0f / 60.0f);

    const std::string& name() const { return options_.name; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Logger& log() { return *log_; }
    RandomGenerator& random() { return random_; }
    PrefsStore& prefs();
    ApplicationState& application() { return application_; }
    ContentLibrary& content() { return *content_; }
    const std::shared_ptr<ContentLibrary>& contentPtr() const { return content_; }
    SceneSystem& scenes() { return *scenes_; }
    HandleTable& handles() { return handles_; }
    TimerQueue& timers() { return timers_; }
    SequenceRunner& sequences() { return sequences_; }

    // Per-runtime singletons of any type (the game's statics, subsystems). Created on first use.
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;
    // Registers a subsystem's frame hooks. The system must outlive the runtime or be removed first.
    void AddSystem(RuntimeSystem* system);
    void RemoveSystem(RuntimeSystem* system);

    // Objects.
    // A new active object at the root of `scene` (the active scene when null). Content loading creates
    // objects `constructing`: no hook runs until the builder activates the whole tree.
    GameObject* CreateGameObject(std::string name, Scene* scene = nullptr, bool constructing = false);
    // Deferred to the end of the frame (or `delay` seconds later); children go with their object.
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);
    // Frees at once: for tools and tests, never from inside a hook of the object itself.
    void DestroyImmediate(GameObject* object);
    // Frees a tree that never ran a hook (a failed content build).
    void FreeSilently(GameObject* object);
    // Runs `fn` at the start of the next frame (asynchronous loads).
    void RunNextFrame(std::function<void()> fn);
    void DontDestroyOnLoad(GameObject* object);
    size_t liveObjectCount() const { return objects_.size(); }

    // Calls OnApplicationQuit on every component and marks the application as quitting.
    void Quit();

    // Internal, for objects and components.
    void NotifyActiveAndEnabled(Component* c, bool now);
    void RunAwake(Component* c);
    void NotifySceneLoaded();
    bool inFrame() const { return inFrame_; }
    // Brackets engine code that runs hooks. A Destroy outside a frame waits for the outermost bracket to
    // close, so a hook never frees an object that the engine is still walking.
    class HookScope {
      public:
        explicit HookScope(Runtime& runtime) : runtime_(runtime) { ++runtime_.hookDepth_; }
        ~HookScope();
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

      private:
        Runtime& runtime_;
    };
    ComponentLists& componentLists() { return lists_; }

  private:
    friend class SceneSystem;
    void ProcessDeferredDestroys();
    void FreeObject(GameObject* object, bool runHooks);
    void FreeComponent(Component* component);
    void ReleaseTree(GameObject* object);
    void RunStarts();
    void RunFixedSteps(float scaledDt);
    // Calls fn on each registered system in order. Systems added meanwhile join once the outermost pass
    // ends, so none runs twice or is skipped in the phase that added it; removed ones are skipped.
    template <class Fn>
    void ForSystems(Fn&& fn);
    void EndSystemPass();
    void InsertSystem(RuntimeSystem* system);

    template <class T>
    static const void* ServiceKey() {
        static const char key = 0;
        return &key;
    }
    struct ServiceHolder {
        std::shared_ptr<void> value;
    };

    RuntimeOptions options_;
    TimeState time_;
    std::unique_ptr<Logger> log_;
    RandomGenerator random_;
    std::unique_ptr<PrefsStore> prefs_;
    ApplicationState application_;
    std::shared_ptr<ContentLibrary> content_;
    HandleTable handles_;
    TimerQueue timers_;
    SequenceRunner sequences_;
    ComponentLists lists_;
    std::unique_ptr<SceneSystem> scenes_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // owner of every object; index kept in the object
    std::vector<Ref<Component>> startQueue_;
    std::vector<std::function<void()>> nextFrame_;
    std::vector<RuntimeSystem*> systems_;
    std::vector<RuntimeSystem*> addedSystems_;  // added during a pass, not yet in systems_
    int systemPasses_ = 0;
    std::unordered_map<const void*, ServiceHolder> services_;
    std::vector<const void*> serviceOrder_;  // services are destroyed in reverse creation order
    std::vector<Ref<GameObject>> pendingDestroyObjects_;
    std::vector<Ref<Component>> pendingDestroyComponents_;
    struct DelayedDestroy {
        double at;
        Ref<Object> target;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    float fixedAccumulator_ = 0;
    bool inFrame_ = false;
    int hookDepth_ = 0;
};

template <class T>
T& Runtime::Service() {
    const void* key = ServiceKey<T>();
    auto it = services_.find(key);
    if (it == services_.end()) {
        Scope scope(*this);
        auto value = std::make_shared<T>();
        it = services_.emplace(key, ServiceHolder{value}).first;
        serviceOrder_.push_back(key);
    }
    return *static_cast<T*>(it->second.value.get());
}

template <class T>
T* Runtime::FindService() const {
    auto it = services_.find(ServiceKey<T>());
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.value.get());
}

}  // namespace kora
