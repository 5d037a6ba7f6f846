/*
 * Holds the active scene and a persistent one that survives loads, each as a list of root objects.
 * Ordinary loads wait in queues until the runtime calls ProcessPendingLoad near the start of a
 * frame. Load then builds the new scene beside the old one, swaps them, destroys the old roots and
 * only then wakes the new objects. Lookups walk the active scene first, then the persistent one.
 * An object's scene pointer and its place in a root list must change together, because removal
 * finds the list through that pointer.
 */
#include "platform/engine/scene_system.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/engine/object_builder.h"
#include "platform/engine/runtime.h"

namespace kora {

SceneSystem::SceneSystem(Runtime& runtime) : runtime_(runtime) {
    active_ = std::make_unique<Scene>();
    active_->name = "Untitled";
    active_->handle = nextHandle_++;
    active_->isLoaded = true;
    persistent_ = std::make_unique<Scene>();
    persistent_->name = "DontDestroyOnLoad";
    persistent_->handle = nextHandle_++;
    persistent_->isLoaded = true;
}

SceneSystem::~SceneSystem() = default;

// Holds one request: a later call in the same frame replaces an earlier one, and an empty name
// means no load is pending.
void SceneSystem::LoadScene(std::string_view name) {
    pendingName_ = std::string(name);
}

AsyncOperationPtr SceneSystem::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    // The 2 counts calls of ProcessPendingLoad: the first lowers it to 1 and prepares the file,
    // the second reaches 0 and swaps the scene.
    asyncLoads_.push_back(PendingAsync{std::string(name), op, 2});
    return op;
}

// Swaps within the call instead of waiting for the next frame, so the caller's own scene objects
// may be gone when it returns.
bool SceneSystem::LoadSceneNow(std::string_view name) {
    return Load(name);
}

void SceneSystem::NewScene(std::string_view name) {
    auto scene = std::make_unique<Scene>();
    scene->name = std::string(name);
    scene->handle = nextHandle_++;
    scene->isLoaded = true;
    // Swapped before the old roots go, so objects their OnDestroy hooks create without naming a
    // scene land in the new one. The old Scene itself dies when this function returns, after its
    // roots.
    std::swap(active_, scene);
    DestroyRoots(*scene);
}

void SceneSystem::DestroyRoots(Scene& scene) {
    // Held weakly: one root's OnDestroy may destroy another.
    std::vector<Ref<GameObject>> roots(scene.roots.begin(), scene.roots.end());
    for (auto& root : roots) {
        // An earlier root's OnDestroy may have kept this one with DontDestroyOnLoad.
        GameObject* go = root.get();
        if (go != nullptr && go->scene() == &scene) runtime_.DestroyImmediate(go);
    }
}

void SceneSystem::ProcessPendingLoad() {
    // Only loads asked for before this frame: one asked for by a scene waking here waits for its own frames.
    std::string name = std::move(pendingName_);
    pendingName_.clear();
    if (!asyncLoads_.empty()) {
        std::vector<PendingAsync> loads = std::move(asyncLoads_);
        asyncLoads_.clear();
        std::vector<PendingAsync> waiting;
        for (PendingAsync& p : loads) {
            if (--p.framesLeft > 0) {
                // First frame: read and parse the file (cached for the swap), report progress.
                std::string error;
                // The error is dropped here on purpose of order: Load asks for the same file next
                // frame and reports a failure then.
                runtime_.content().SceneFile(p.name, &error);
                p.operation->SetProgress(0.9f);
                waiting.push_back(std::move(p));
                continue;
            }
            Load(p.name);
            p.operation->Complete();
        }
        // Loads asked for meanwhile go after the ones that were already waiting.
        for (PendingAsync& p : asyncLoads_)
            waiting.push_back(std::move(p));
        asyncLoads_ = std::move(waiting);
    }
    // Runs after the asynchronous loads, so when both fall in one frame, the scene named by
    // LoadScene ends up active.
    if (!name.empty()) Load(name);
}

bool SceneSystem::Load(std::string_view name) {
    std::string error;
    JsonPtr json = runtime_.content().SceneFile(name, &error);
    const std::string file = "content/scenes/" + std::string(name) + ".json";
    // Used only before the swap, so a failed load leaves the active scene in place and just
    // records what went wrong.
    auto fail = [&](const std::string& why) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded: " + why);
        ++failedLoads_;
        lastFailedScene_ = std::string(name);
        lastLoadError_ = why;
        return false;
    };
    if (!json) return fail(error);
    if (!json->is_object()) return fail(file + ": expected an object with \"objects\"");

    auto scene = std::make_unique<Scene>();
    scene->name = std::string(name);
    if (auto n = json->find("name"); n != json->end()) {
        if (!n->is_string()) return fail(file + ": name: expected a string, got " + JsonTypeName(*n));
        scene->name = n->get<std::string>();
    }
    scene->path = file;
    scene->handle = nextHandle_++;
    if (auto s = json->find("settings"); s != json->end()) {
        if (!s->is_object()) return fail(file + ": settings: expected an object");
        scene->settings = *s;
    } else {
        scene->settings = nlohmann::json::object();
    }

    // Build the new scene before the old one goes, so a broken file leaves the game where it was.
    ObjectBuilder builder(runtime_, file);
    // A file without "objects" is valid and gives an empty scene.
    if (auto objects = json->find("objects"); objects != json->end()) {
        if (!objects->is_array()) return fail(file + ": objects: expected an array of object nodes");
        for (const auto& node : *objects) {
            if (builder.Build(node, nullptr, scene.get()) == nullptr) {
                std::string why = builder.error();
                // The objects built so far refer to `scene`, which is deleted on return, so the
                // build is aborted while it still exists.
                builder.Abort();
                return fail(why);
            }
        }
    }
    // Done after every node is built, so an object can refer to one that appears later in the
    // file.
    if (!builder.ResolveReferences(nullptr)) {
        std::string why = builder.error();
        builder.Abort();
        return fail(why);
    }
    for (const auto& w : builder.warnings())
        Debug::LogWarning(w);

    scene->isLoaded = true;
    // From here `scene` holds the old scene. Its objects get their OnDestroy before Activate wakes
    // the new ones, so the two sets of hooks don't interleave.
    std::swap(active_, scene);
    DestroyRoots(*scene);
    scene.reset();

    runtime_.time().levelLoadTime = runtime_.time().time;
    builder.Activate();
    runtime_.NotifySceneLoaded();
    // Iterates over a copy, so a listener may add or remove listeners. Such changes count from the
    // next load: one removed during this round is still called.
    auto listeners = listeners_;
    for (auto& [id, fn] : listeners)
        fn(*active_);
    return true;
}

int SceneSystem::AddLoadedListener(LoadedListener fn) {
    listeners_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void SceneSystem::RemoveLoadedListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](auto& l) { return l.first == id; }),
        listeners_.end());
}

namespace {
// Searches depth first, a parent before its children. An inactive object or one marked for
// destruction hides its whole subtree.
GameObject* FindInTree(GameObject& go, std::string_view name) {
    if (!go.activeInHierarchy() || go.destroyRequested()) return nullptr;
    if (go.name() == name) return &go;
    for (Transform* child : go.transform().children()) {
        if (GameObject* found = FindInTree(child->gameObject(), name)) return found;
    }
    return nullptr;
}

// Same walk and same pruning as FindInTree, but fn decides: returning true ends the whole search.
template <class Fn>
bool VisitActive(GameObject& go, Fn& fn) {
    if (!go.activeInHierarchy() || go.destroyRequested()) return false;
    if (fn(go)) return true;
    for (Transform* child : go.transform().children()) {
        if (VisitActive(child->gameObject(), fn)) return true;
    }
    return false;
}

// Unlike VisitActive, this also reaches inactive objects and those waiting for destruction.
void VisitAll(GameObject& go, const std::function<void(GameObject&)>& fn) {
    fn(go);
    // By index: fn may add children.
    const auto& children = go.transform().children();
    for (size_t i = 0; i < children.size(); ++i)
        VisitAll(children[i]->gameObject(), fn);
}
}  // namespace

// A plain name matches at any depth, but a path starts at a root: "Arm/Hand/Nail" needs a root
// called "Arm", whose transform then looks up "Hand/Nail". If that fails, the search goes on with
// other roots of the same name.
GameObject* SceneSystem::Find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    for (const Scene* scene : {active_.get(), persistent_.get()}) {
        for (GameObject* root : scene->roots) {
            if (slash == std::string_view::npos) {
                if (GameObject* found = FindInTree(*root, nameOrPath)) return found;
                continue;
            }
            if (!root->activeInHierarchy() || root->name() != nameOrPath.substr(0, slash)) continue;
            Transform* t = root->transform().Find(nameOrPath.substr(slash + 1));
            if (t != nullptr && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
    }
    return nullptr;
}

GameObject* SceneSystem::FindWithTag(std::string_view tag) const {
    GameObject* result = nullptr;
    auto match = [&](GameObject& go) {
        if (!go.CompareTag(tag)) return false;
        result = &go;
        return true;
    };
    for (const Scene* scene : {active_.get(), persistent_.get()}) {
        for (GameObject* root : scene->roots) {
            if (VisitActive(*root, match)) return result;
        }
    }
    return nullptr;
}

// The matcher always returns false so the walk never stops early. Results are appended, and `out`
// isn't cleared first.
void SceneSystem::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    auto match = [&](GameObject& go) {
        if (go.CompareTag(tag)) out.push_back(&go);
        return false;
    };
    for (const Scene* scene : {active_.get(), persistent_.get()}) {
        for (GameObject* root : scene->roots)
            VisitActive(*root, match);
    }
}

void SceneSystem::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    for (const Scene* scene : {active_.get(), persistent_.get()}) {
        // The root list is copied, so fn may add or remove roots; new ones aren't visited. The
        // copied pointers aren't checked again, so no object may be freed during the walk. Quit
        // ensures this for Destroy calls with its HookScope.
        for (GameObject* root : std::vector<GameObject*>(scene->roots))
            VisitAll(*root, fn);
    }
}

void SceneSystem::AddRoot(GameObject& object) {
    Scene* scene = object.scene();
    if (scene == nullptr) scene = active_.get();
    object.SetScene(scene);
    scene->roots.push_back(&object);
}

void SceneSystem::RemoveRoot(GameObject& object) {
    Scene* scene = object.scene();
    if (scene == nullptr) return;
    auto& roots = scene->roots;
    roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
}

int SceneSystem::RootIndex(const GameObject& object) const {
    const Scene* scene = object.scene();
    if (scene == nullptr) return 0;
    auto it = std::find(scene->roots.begin(), scene->roots.end(), &object);
    // An object that isn't a root gives the number of roots, one past the last valid index.
    return static_cast<int>(it - scene->roots.begin());
}

// The object is removed first, so the index counts among the others: moving A to 2 in A, B, C
// gives B, C, A. Larger values are clamped to the end and negative ones to the front.
void SceneSystem::SetRootIndex(GameObject& object, int index) {
    RemoveRoot(object);
    auto& roots = object.scene()->roots;
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, &object);
}

namespace {
void SetSceneOfTree(GameObject& go, Scene* scene) {
    go.SetScene(scene);
    for (Transform* child : go.transform().children())
        SetSceneOfTree(child->gameObject(), scene);
}
}  // namespace

void SceneSystem::MoveToPersistent(GameObject& object) {
    // Works on the root, so asking for a child keeps its whole tree.
    GameObject& root = object.transform().root().gameObject();
    if (root.scene() == persistent_.get()) return;
    // Must come before the scene pointers change, because RemoveRoot uses them to find the list to
    // edit.
    RemoveRoot(root);
    SetSceneOfTree(root, persistent_.get());
    persistent_->roots.push_back(&root);
}

// These static calls act on the thread's current runtime, and Runtime::Get aborts if there is
// none.
void SceneManager::LoadScene(std::string_view name) {
    Runtime::Get().scenes().LoadScene(name);
}
AsyncOperationPtr SceneManager::LoadSceneAsync(std::string_view name) {
    return Runtime::Get().scenes().LoadSceneAsync(name);
}
Scene& SceneManager::GetActiveScene() {
    return Runtime::Get().scenes().activeScene();
}

}  // namespace kora
