#pragma once
// The scene's central dispatcher: one engine hook per tick kind walks flat lists of managed components.
//
// Lists are walked by index, re-reading the count and the list at every step, so components entered during a
// pass are reached in that same pass and removed ones get no further tick. When an entry at or before the
// current index is removed during a pass, the walk steps back one place, so the entry that followed it is
// neither skipped nor ticked twice. Nothing is allocated while dispatching.

#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class gx_ManagedBehaviour;

class gx_UpdateManager : public Component {
  public:
    // One list entry. `identity` only compares entries (a removal may run while the handle is going away);
    // it is never dereferenced.
    struct Entry {
        Ref<gx_ManagedBehaviour> behaviour;
        const void* identity = nullptr;
    };

    float SlowUpdateTime = 0.5f;
    int regularUpdateArrayCount = 0;
    int fixedUpdateArrayCount = 0;
    int lateUpdateArrayCount = 0;
    int slowUpdateArrayCount = 0;
    std::vector<Entry> regularArray;
    std::vector<Entry> fixedArray;
    std::vector<Entry> lateArray;
    std::vector<Entry> slowArray;
    bool Initializate = false;  // set on the first frame; nothing is dispatched before
    float lastSlowCall = 0;

    // The dispatcher of the loaded scene, or null; never created on demand.
    static gx_UpdateManager* instance();
    static void AddItem(gx_ManagedBehaviour* behaviour);
    static void RemoveSpecificItem(gx_ManagedBehaviour* behaviour);
    static void RemoveSpecificItemAndDestroyIt(gx_ManagedBehaviour* behaviour);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

  private:
    enum List { kRegular = 0, kFixed = 1, kSlow = 2, kLate = 3, kListCount = 4 };

    void AddItemToArray(gx_ManagedBehaviour* behaviour);
    void RemoveSpecificItemFromArray(gx_ManagedBehaviour* behaviour);
    void SlowUpdateCheck();
    std::vector<Entry>& ArrayOf(List list);
    int& CountOf(List list);
    // Walks one list; `checkEnabled` skips disabled components.
    template <class Call>
    void Dispatch(List list, bool checkEnabled, Call call);

    int cursor_[kListCount] = {-1, -1, -1, -1};  // index of the running pass per list, -1 when none
};

}  // namespace kora
