/*
 * Managed components are entered into flat lists by the tick bits they declare, and the engine's
 * Update, FixedUpdate and LateUpdate hooks walk those lists and call the matching tick method. The
 * static calls reach the scene's dispatcher through a per-runtime cache and do nothing when there
 * is none. Adding, removing and dispatching share the lists, their counts and a cursor per list,
 * so components may come and go while a pass runs. Registration works before Start; ticks wait for
 * it.
 */
#include "core/update_manager.h"

#include <typeinfo>

#include "core/managed_behaviour.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

namespace kora {
namespace {

// The per-runtime cache of the scene's dispatcher.
struct UpdateManagerSlot {
    Ref<gx_UpdateManager> cached;
};

// Indexed by List, so the order must stay kRegular, kFixed, kSlow, kLate; a swapped pair would
// enter components in the wrong list.
constexpr uint32_t kTickOfList[] = {kTickUpdate, kTickFixedUpdate, kTickSlowUpdate, kTickLateUpdate};

// Active by its own flags and its parents'. A scene being loaded is not active in the hierarchy until all of
// its objects exist, yet components earlier in it already register from their creation hook.
bool ActiveInTree(const GameObject& go) {
    for (const Transform* t = &go.transform(); t != nullptr; t = t->parent()) {
        if (!t->gameObject().activeSelf()) return false;
    }
    return true;
}

gx_UpdateManager* FindDispatcher() {
    gx_UpdateManager* found = nullptr;
    Runtime::Get().scenes().ForEachObject([&](GameObject& go) {
        // The callback cannot end the walk, so once a match is kept the remaining objects are
        // passed over and the first one visited wins.
        if (found != nullptr || go.destroyRequested()) return;
        auto* m = go.GetComponent<gx_UpdateManager>();
        if (m != nullptr && m->enabled() && ActiveInTree(go)) found = m;
    });
    return found;
}

}  // namespace

KORA_COMPONENT(gx_UpdateManager) {
    d.Field("SlowUpdateTime", &gx_UpdateManager::SlowUpdateTime);
}

gx_UpdateManager* gx_UpdateManager::instance() {
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) return nullptr;
    UpdateManagerSlot& slot = runtime->Service<UpdateManagerSlot>();
    gx_UpdateManager* found = slot.cached.get();
    // A cached dispatcher that is gone or due to be destroyed is replaced by a new search. If that
    // finds nothing, the slot stays empty and the next call searches again.
    if (found == nullptr || found->destroyRequested()) {
        found = FindDispatcher();
        slot.cached = found;
    }
    return found;
}

void gx_UpdateManager::AddItem(gx_ManagedBehaviour* behaviour) {
    if (gx_UpdateManager* m = instance()) m->AddItemToArray(behaviour);
}

void gx_UpdateManager::RemoveSpecificItem(gx_ManagedBehaviour* behaviour) {
    if (gx_UpdateManager* m = instance()) m->RemoveSpecificItemFromArray(behaviour);
}

void gx_UpdateManager::RemoveSpecificItemAndDestroyIt(gx_ManagedBehaviour* behaviour) {
    if (behaviour == nullptr) return;
    RemoveSpecificItem(behaviour);
    behaviour->isRegister = false;
    Runtime::Get().Destroy(&behaviour->gameObject());
}

void gx_UpdateManager::Awake() {
    UpdateManagerSlot& slot = runtime().Service<UpdateManagerSlot>();
    // A live dispatcher already in the slot is kept, so a second one waking up does not take over
    // new registrations.
    if (!slot.cached || slot.cached->destroyRequested()) slot.cached = this;
}

void gx_UpdateManager::Start() {
    Initializate = true;
}

std::vector<gx_UpdateManager::Entry>& gx_UpdateManager::ArrayOf(List list) {
    switch (list) {
        case kRegular:
            return regularArray;
        case kFixed:
            return fixedArray;
        case kSlow:
            return slowArray;
        default:
            return lateArray;
    }
}

int& gx_UpdateManager::CountOf(List list) {
    switch (list) {
        case kRegular:
            return regularUpdateArrayCount;
        case kFixed:
            return fixedUpdateArrayCount;
        case kSlow:
            return slowUpdateArrayCount;
        default:
            return lateUpdateArrayCount;
    }
}

void gx_UpdateManager::AddItemToArray(gx_ManagedBehaviour* behaviour) {
    if (behaviour == nullptr) return;
    // typeid of the dereferenced pointer gives the most derived class. A mismatch is only logged;
    // the component is still entered under the ticks it inherits.
    if (typeid(*behaviour) != behaviour->ManagedTicksDeclaredBy()) {
        Debug::LogError(Format("{0} on '{1}' does not declare GX_MANAGED_TICKS; ticks of its base are used",
                               typeid(*behaviour).name(), behaviour->name()));
    }
    const uint32_t ticks = behaviour->ManagedTicks();
    for (int l = 0; l < kListCount; ++l) {
        const List list = static_cast<List>(l);
        if ((ticks & kTickOfList[l]) == 0) continue;
        std::vector<Entry>& array = ArrayOf(list);
        array.push_back(Entry{Ref<gx_ManagedBehaviour>(behaviour), behaviour});
        CountOf(list) = static_cast<int>(array.size());
    }
}

// Searches the lists without asking the component for its ticks, since the pointer is compared but
// not read.
void gx_UpdateManager::RemoveSpecificItemFromArray(gx_ManagedBehaviour* behaviour) {
    for (int l = 0; l < kListCount; ++l) {
        const List list = static_cast<List>(l);
        std::vector<Entry>& array = ArrayOf(list);
        for (size_t i = 0; i < array.size(); ++i) {
            if (array[i].identity != behaviour) continue;
            // Example: with the pass at index 2, erasing index 1 moves the current entry to 1. The
            // cursor drops to 1 as well, and the loop's increment then lands on the former entry
            // 3.
            array.erase(array.begin() + static_cast<std::ptrdiff_t>(i));
            CountOf(list) = static_cast<int>(array.size());
            // Keep a running pass on the entry that followed the removed one.
            if (cursor_[l] >= static_cast<int>(i)) --cursor_[l];
            break;
        }
    }
}

template <class Call>
void gx_UpdateManager::Dispatch(List list, bool checkEnabled, Call call) {
    // A reference, so a removal made inside call() can move this loop's own index.
    int& i = cursor_[list];
    for (i = 0; i < CountOf(list); ++i) {
        gx_ManagedBehaviour* b = ArrayOf(list)[static_cast<size_t>(i)].behaviour.get();
        if (b == nullptr || b->destroyRequested()) continue;
        if (checkEnabled && !b->enabled()) continue;
        call(*b);
    }
    i = -1;
}

void gx_UpdateManager::SlowUpdateCheck() {
    if (slowUpdateArrayCount == 0) return;
    const float now = Time::time();
    // With SlowUpdateTime 0.5 and a last call at 10.0, a frame at 10.3 is skipped and one at 10.52
    // runs. The next is then due from 11.02, so the interval is a minimum, not a fixed beat.
    if (now - lastSlowCall < SlowUpdateTime) return;
    lastSlowCall = now;
    Dispatch(kSlow, true, [](gx_ManagedBehaviour& b) { b.OnSlowUpdate(); });
}

void gx_UpdateManager::Update() {
    if (!Initializate) return;
    SlowUpdateCheck();
    Dispatch(kRegular, true, [](gx_ManagedBehaviour& b) { b.OnUpdate(); });
}

void gx_UpdateManager::FixedUpdate() {
    if (!Initializate || fixedUpdateArrayCount < 1) return;
    // Passing false means a listed component is ticked here even while disabled; LateUpdate does
    // the same.
    Dispatch(kFixed, false, [](gx_ManagedBehaviour& b) { b.OnFixedUpdate(); });
}

void gx_UpdateManager::LateUpdate() {
    if (!Initializate || lateUpdateArrayCount < 1) return;
    Dispatch(kLate, false, [](gx_ManagedBehaviour& b) { b.OnLateUpdate(); });
}

void gx_UpdateManager::OnDestroy() {
    regularArray.clear();
    fixedArray.clear();
    lateArray.clear();
    slowArray.clear();
    // Zero counts also end a pass that is still running, as Dispatch reads the count again before
    // each step.
    regularUpdateArrayCount = fixedUpdateArrayCount = lateUpdateArrayCount = slowUpdateArrayCount = 0;
}

}  // namespace kora
