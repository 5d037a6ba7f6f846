#pragma once
// Loading content from game code: data assets decoded into registered structs, templates instantiated as
// objects, and the asynchronous forms that complete over frames.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/async_operation.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/content_library.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"

namespace kora {

class GameObject;
class Transform;

struct InstantiateOptions {
    bool setPose = false;  // place the root at position/rotation (world) instead of the template's pose
    Vector3 position;
    Quaternion rotation;
    Transform* parent = nullptr;
    bool cloneSuffix = true;  // name the root "<root name>(Clone)"
    // Runs once the tree exists and before any Awake (the network layer stamps view ids here).
    std::function<void(GameObject&)> beforeAwake;
};

// Instantiates a template by name; null with the error logged when the template is missing or malformed.
GameObject* Instantiate(std::string_view templateName, const InstantiateOptions& options = {});
GameObject* Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
inline GameObject* Instantiate(const TemplateRef& ref, Vector3 position, Quaternion rotation,
                               Transform* parent = nullptr) {
    return Instantiate(ref.name, position, rotation, parent);
}

void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
void DontDestroyOnLoad(GameObject* object);

template <class T>
class ResourceRequest : public AsyncOperation {
  public:
    std::shared_ptr<T> asset;
};

// Per-runtime cache of decoded data assets: the game may change a loaded asset at run time, so runtimes never
// share one.
class AssetCache {
  public:
    std::shared_ptr<void> Find(const std::string& path, std::type_index type) const;
    void Store(const std::string& path, std::type_index type, std::shared_ptr<void> asset);

  private:
    std::unordered_map<std::string, std::pair<std::type_index, std::shared_ptr<void>>> assets_;
};

class Resources {
  public:
    // The parsed file, shared and read-only; null with the error logged.
    static JsonPtr LoadJson(std::string_view path);

    // A data asset: the file's top-level object decoded into T (registered with KORA_STRUCT). Cached per
    // runtime. Null with the error (file and field) logged.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path);

    // Completes on the next frame; a sequence can co_await it.
    template <class T>
    static std::shared_ptr<ResourceRequest<T>> LoadAsync(std::string_view path);

    // Decodes `json` into a registered struct; false with `error` set.
    static bool DecodeStruct(const StructType& type, void* target, const nlohmann::json& json,
                             const std::string& file, std::string& error);

  private:
    static std::string Normalise(std::string_view path);
    static AssetCache& Cache();
    static void RunNextFrame(std::function<void()> fn);
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view path) {
    const std::string file = Normalise(path);
    if (auto found = Cache().Find(file, typeid(T))) return std::static_pointer_cast<T>(found);
    JsonPtr json = LoadJson(file);
    if (!json) return nullptr;
    const StructType* type = TypeRegistry::Instance().FindStruct(std::type_index(typeid(T)));
    std::string error;
    auto asset = std::make_shared<T>();
    if (type == nullptr) {
        error = "content/" + file + ": the asset type is not registered";
    } else if (DecodeStruct(*type, asset.get(), *json, "content/" + file, error)) {
        Cache().Store(file, typeid(T), asset);
        return asset;
    }
    Debug::LogError(error);
    return nullptr;
}

template <class T>
std::shared_ptr<ResourceRequest<T>> Resources::LoadAsync(std::string_view path) {
    auto request = std::make_shared<ResourceRequest<T>>();
    RunNextFrame([request, p = std::string(path)] {
        request->asset = Load<T>(p);
        request->Complete();
    });
    return request;
}

}  // namespace kora
