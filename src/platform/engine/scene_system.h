#pragma once
// The scenes of one runtime: the active scene, the scene of objects kept across loads, and loading.
// A load requested during a frame happens at the start of the next frame, so the frame that asked for it
// finishes on the old scene.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/async_operation.h"

namespace kora {

class GameObject;
class Runtime;

struct Scene {
    std::string name;
    std::string path;         // content path of the scene file; empty for built-in scenes
    nlohmann::json settings;  // the file's "settings" object
    std::vector<GameObject*> roots;
    int handle = 0;
    bool isLoaded = false;
    int rootCount() const { return static_cast<int>(roots.size()); }
};

class SceneSystem {
  public:
    explicit SceneSystem(Runtime& runtime);
    ~SceneSystem();

    Scene& activeScene() { return *active_; }
    Scene& dontDestroyScene() { return *persistent_; }

    // Deferred to the start of the next frame; the last request of a frame wins.
    void LoadScene(std::string_view name);
    // Reads the file on the next frame and swaps scenes on the frame after; completes then.
    AsyncOperationPtr LoadSceneAsync(std::string_view name);
    // Loads at once (tools, tests and the executables' first scene); false with the error logged.
    bool LoadSceneNow(std::string_view name);
    // Replaces the active scene with an empty one.
    void NewScene(std::string_view name);
    // Called by the runtime at the start of each frame.
    void ProcessPendingLoad();
    bool loadPending() const { return !pendingName_.empty(); }

    // Called after a scene's objects are awake and enabled.
    using LoadedListener = std::function<void(Scene&)>;
    int AddLoadedListener(LoadedListener fn);
    void RemoveLoadedListener(int id);

    // Loads that failed (the old scene stays), and the last one's scene name and reason, so a caller that
    // waits for a deferred load can tell it will never come.
    int failedLoads() const { return failedLoads_; }
    const std::string& lastFailedScene() const { return lastFailedScene_; }
    const std::string& lastLoadError() const { return lastLoadError_; }

    // First active object of that name, or path "a/b/c" from a root, in scene order (active scene first).
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    // Every object (active or not) of every scene in hierarchy order.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;

    // Hierarchy bookkeeping for roots.
    void AddRoot(GameObject& object);
    void RemoveRoot(GameObject& object);
    int RootIndex(const GameObject& object) const;
    void SetRootIndex(GameObject& object, int index);
    void MoveToPersistent(GameObject& object);

  private:
    void DestroyRoots(Scene& scene);
    struct PendingAsync {
        std::string name;
        std::shared_ptr<AsyncOperation> operation;
        int framesLeft = 0;
    };
    bool Load(std::string_view name);
    void UnloadActive();

    Runtime& runtime_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingName_;
    std::shared_ptr<AsyncOperation> pendingOperation_;
    std::vector<PendingAsync> asyncLoads_;
    std::vector<std::pair<int, LoadedListener>> listeners_;
    int nextListener_ = 1;
    int nextHandle_ = 1;
    int failedLoads_ = 0;
    std::string lastFailedScene_;
    std::string lastLoadError_;
};

// Static facade over the current runtime's scenes.
class SceneManager {
  public:
    static void LoadScene(std::string_view name);
    static AsyncOperationPtr LoadSceneAsync(std::string_view name);
    static Scene& GetActiveScene();
};

}  // namespace kora
