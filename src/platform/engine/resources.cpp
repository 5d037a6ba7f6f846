/*
 * Turns content files into live objects and decoded data. Instantiate fetches a template, has an
 * ObjectBuilder build and bind the tree, adjusts the root, and only then activates it. The
 * Resources functions read and decode data assets for the templates in the header, with AssetCache
 * holding the results per runtime. Errors are logged or handed back as text, with null or false as
 * the result.
 */
#include "platform/engine/resources.h"

#include <unordered_set>

#include "platform/engine/object_builder.h"
#include "platform/engine/runtime.h"

namespace kora {

namespace {
// Warnings about a template's unknown keys are logged once per runtime, not on every instance.
struct ReportedTemplates {
    std::unordered_set<std::string> names;
};
}  // namespace

GameObject* Instantiate(std::string_view templateName, const InstantiateOptions& options) {
    Runtime& rt = Runtime::Get();
    const std::string name(templateName);
    std::string error;
    JsonPtr json = rt.content().Template(name, &error);
    if (!json) {
        Debug::LogError("Instantiate " + name + ": " + error);
        return nullptr;
    }
    // A child is built in its parent's scene, and a root in the active one.
    Scene* scene =
        options.parent != nullptr ? options.parent->gameObject().scene() : &rt.scenes().activeScene();
    ObjectBuilder builder(rt, "content/templates/" + name + ".json");
    GameObject* root = builder.Build(*json, options.parent, scene);
    if (root == nullptr || !builder.ResolveReferences(root)) {
        Debug::LogError("Instantiate " + name + ": " + builder.error());
        builder.Abort();
        return nullptr;
    }
    // The name is inserted only when there are warnings, and insert reports true only the first
    // time, so later instances log nothing.
    if (!builder.warnings().empty() && rt.Service<ReportedTemplates>().names.insert(name).second) {
        for (const auto& w : builder.warnings())
            Debug::LogWarning(w);
    }
    // Name, pose and the beforeAwake callback are applied before Activate, so Awake and OnEnable
    // already see them.
    if (options.cloneSuffix) root->SetName(root->name() + "(Clone)");
    if (options.setPose) root->transform().SetPositionAndRotation(options.position, options.rotation);
    if (options.beforeAwake) options.beforeAwake(*root);
    // An Awake may destroy the new object; outside a frame it is then already gone.
    Ref<GameObject> result(root);
    builder.Activate();
    return result.get();
}

GameObject* Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                        Transform* parent) {
    InstantiateOptions options;
    options.setPose = true;
    options.position = position;
    options.rotation = rotation;
    options.parent = parent;
    return Instantiate(templateName, options);
}

void Destroy(GameObject* object, float delay) {
    Runtime::Get().Destroy(object, delay);
}
void Destroy(Component* component, float delay) {
    Runtime::Get().Destroy(component, delay);
}
void DontDestroyOnLoad(GameObject* object) {
    Runtime::Get().DontDestroyOnLoad(object);
}

std::shared_ptr<void> AssetCache::Find(const std::string& path, std::type_index type) const {
    auto it = assets_.find(path);
    // An asset cached under another type counts as a miss. Load then decodes the file again and
    // Store replaces the entry, so a path holds one type at a time.
    if (it == assets_.end() || it->second.first != type) return nullptr;
    return it->second.second;
}

void AssetCache::Store(const std::string& path, std::type_index type, std::shared_ptr<void> asset) {
    assets_.insert_or_assign(path, std::make_pair(type, std::move(asset)));
}

JsonPtr Resources::LoadJson(std::string_view path) {
    std::string error;
    JsonPtr json = Runtime::Get().content().ReadJson(Normalise(path), &error);
    if (!json) Debug::LogError(error);
    return json;
}

bool Resources::DecodeStruct(const StructType& type, void* target, const nlohmann::json& json,
                             const std::string& file, std::string& error) {
    FieldContext ctx(file);
    if (!json.is_object()) {
        ctx.Fail("expected an object of " + type.name);
    } else {
        ReadStructFields(type, target, json, ctx);
    }
    // Warnings are logged even when decoding failed.
    for (const auto& w : ctx.warnings())
        Debug::LogWarning(file + ": " + w);
    if (ctx.failed()) {
        error = ctx.error();
        return false;
    }
    // Deferred references are bound against a built object tree, and a data asset has none.
    if (!ctx.deferred().empty()) {
        error = file + ": data assets cannot hold object references";
        return false;
    }
    return true;
}

std::string Resources::Normalise(std::string_view path) {
    std::string p(path);
    // The size test keeps the subtraction from wrapping on short paths. "items/sword" becomes
    // "items/sword.json", while a path already ending in .json is kept, so both spellings share
    // one cache entry.
    if (p.size() < 5 || p.compare(p.size() - 5, 5, ".json") != 0) p += ".json";
    return p;
}

AssetCache& Resources::Cache() {
    return Runtime::Get().Service<AssetCache>();
}

void Resources::RunNextFrame(std::function<void()> fn) {
    Runtime::Get().RunNextFrame(std::move(fn));
}

}  // namespace kora
