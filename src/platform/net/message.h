#pragma once
// One wire message: a code and parameters keyed by small integers. Operations (client to service) and events
// (service to client) share this shape; their codes live in separate spaces (see protocol.h).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/value.h"

namespace kora::net {

struct Message {
    uint8_t code = 0;
    // Few parameters per message: a flat list beats a map.
    std::vector<std::pair<uint8_t, Value>> params;

    Message() = default;
    explicit Message(uint8_t c) : code(c) {}

    const Value* Find(uint8_t key) const;
    Value* Find(uint8_t key);
    template <typename T>
    const T* Get(uint8_t key) const {
        const Value* v = Find(key);
        return v ? v->As<T>() : nullptr;
    }
    // Replaces an existing parameter of that key.
    Message& Set(uint8_t key, Value value);
    bool operator==(const Message& other) const;
};

}  // namespace kora::net
