/*
 * Builds fixed sets of template instances and hands them out again by name. Awake passes the
 * authored entries to RegisterObject, which fills a PoolObject through Create; Instantiate then
 * takes the slot at CurrentPool, rebuilds it if its object is gone, and moves on to the next. A
 * name must be registered before it is asked for, and the first set bearing it is the one used.
 */
#include "core/object_pooling.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/engine/string_format.h"

namespace kora {

KORA_STRUCT(PreRegister) {
    d.Field("Name", &PreRegister::Name);
    d.Field("Template", &PreRegister::Template);
    d.Field("Lenght", &PreRegister::Lenght);
}
KORA_COMPONENT(gx_ObjectPooling) {
    d.Field("RegistreOnStart", &gx_ObjectPooling::RegistreOnStart);
}

namespace {
struct PoolSlot {
    Ref<gx_ObjectPooling> instance;
};
}  // namespace

gx_ObjectPooling* gx_ObjectPooling::Instance() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    auto& slot = runtime->Service<PoolSlot>();
    if (gx_ObjectPooling* cached = slot.instance.get(); cached != nullptr && !cached->destroyRequested())
        return cached;
    slot.instance = Ref<gx_ObjectPooling>(FindObjectOfType<gx_ObjectPooling>());
    return slot.instance.get();
}

void gx_ObjectPooling::Awake() {
    for (const PreRegister& entry : RegistreOnStart)
        RegisterObject(entry.Name, entry.Template, entry.Lenght);
}

GameObject* gx_ObjectPooling::Create(const TemplateRef& templ) {
    // The kora:: prefix is needed because the class's own Instantiate hides the free function.
    GameObject* go = kora::Instantiate(templ, Vector3(), Quaternion::identity, &transform());
    if (go != nullptr) go->SetActive(false);
    return go;
}

void gx_ObjectPooling::RegisterObject(const std::string& _name, const TemplateRef& _template, int count) {
    if (_template.empty()) {
        Debug::LogWarning(Format("Pool entry {0} has no template and is not registered.", _name));
        return;
    }
    PoolObject pool;
    pool.Name = _name;
    pool.Template = _template;
    for (int i = 0; i < count; ++i) {
        GameObject* go = Create(_template);
        // Instances built so far are kept: if the third of ten fails, the pool is registered with
        // two.
        if (go == nullptr) break;  // the template failed to build (logged)
        pool.PoolList.emplace_back(go);
    }
    // Also reached when count is zero or negative. An empty list must not be stored, because
    // Instantiate indexes it and divides by its size.
    if (pool.PoolList.empty()) {
        Debug::LogWarning(Format("Pool entry {0} has no instances and is not registered.", _name));
        return;
    }
    PoolObjectList.push_back(std::move(pool));
}

GameObject* gx_ObjectPooling::Instantiate(std::string_view objectName, Vector3 position,
                                          Quaternion rotation) {
    for (PoolObject& pool : PoolObjectList) {
        if (pool.Name != objectName) continue;
        const size_t at = static_cast<size_t>(pool.CurrentPool);
        GameObject* go = pool.PoolList[at].get();
        // An instance may have been destroyed since its last use. It is replaced in the same slot,
        // so the pool's size and order hold; if that fails, CurrentPool stays put and the next
        // call tries this slot again.
        if (go == nullptr || go->destroyRequested()) {
            go = Create(pool.Template);
            if (go == nullptr) return nullptr;
            pool.PoolList[at] = go;
        }
        // Taken again while in use: start from a clean state, as a fresh instance would.
        if (go->activeSelf()) go->SetActive(false);
        // Placed while still inactive, so whatever runs on activation already sees the new
        // position and rotation.
        go->transform().SetPositionAndRotation(position, rotation);
        go->SetActive(true);
        // Wraps at the end: with ten instances, slot 9 is followed by (9 + 1) % 10 = 0.
        pool.CurrentPool = (pool.CurrentPool + 1) % static_cast<int>(pool.PoolList.size());
        return go;
    }
    Debug::LogError(Format("Object {0} has not been register for pooling.", objectName));
    return nullptr;
}

}  // namespace kora
