#include "platform/net/enet_pool.h"

#include <enet/enet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kora::net {

namespace {

// Block sizes, header included. Packets and commands of the relay are a few hundred bytes; larger
// blocks go to the system allocator.
constexpr std::array<size_t, 7> kSizes = {64, 128, 256, 512, 1024, 2048, 4096};
constexpr size_t kHeader = alignof(std::max_align_t);
constexpr uint8_t kUnpooled = 0xff;
// Blocks a thread keeps per size; more are returned to the system.
constexpr uint32_t kKeep = 16384;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible, so it stays usable while the thread's other objects are destroyed.
struct Lists {
    std::array<FreeBlock*, kSizes.size()> heads;
    std::array<uint32_t, kSizes.size()> counts;
    bool closed;
};
thread_local Lists lists{};

// Returns a thread's blocks when it ends; blocks freed after that go straight back to the system.
struct Drain {
    ~Drain() {
        lists.closed = true;
        for (auto& head : lists.heads)
            while (head) {
                FreeBlock* next = head->next;
                std::free(head);
                head = next;
            }
    }
};
thread_local Drain drain;

void* Allocate(size_t size) {
    (void)&drain;  // the first allocation of a thread arms its drain
    uint8_t cls = kUnpooled;
    for (uint8_t i = 0; i < kSizes.size(); ++i)
        if (size + kHeader <= kSizes[i]) {
            cls = i;
            break;
        }
    void* block = nullptr;
    if (cls != kUnpooled && !lists.closed && lists.heads[cls]) {
        FreeBlock* b = lists.heads[cls];
        lists.heads[cls] = b->next;
        --lists.counts[cls];
        block = b;
    } else {
        block = std::malloc(cls == kUnpooled ? size + kHeader : kSizes[cls]);
        if (!block) return nullptr;
    }
    *static_cast<uint8_t*>(block) = cls;
    return static_cast<uint8_t*>(block) + kHeader;
}

void Release(void* memory) {
    if (!memory) return;
    void* block = static_cast<uint8_t*>(memory) - kHeader;
    const uint8_t cls = *static_cast<uint8_t*>(block);
    if (cls == kUnpooled || lists.closed || lists.counts[cls] >= kKeep) {
        std::free(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.heads[cls];
    lists.heads[cls] = b;
    ++lists.counts[cls];
}

void OutOfMemory() {
    std::abort();
}

}  // namespace

bool InitialiseEnetWithPool() {
    // Installed once, before any host exists: a block from one allocator must never reach the other.
    static const bool installed = [] {
        static const ENetCallbacks callbacks = {&Allocate, &Release, &OutOfMemory};
        return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
    }();
    return installed && enet_initialize() == 0;
}

}  // namespace kora::net
