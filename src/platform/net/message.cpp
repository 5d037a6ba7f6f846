/*
 * Finds, replaces and compares message parameters by walking the flat list; Set keeps each key to
 * one entry, and comparison builds on that.
 */
#include "platform/net/message.h"

namespace kora::net {

const Value* Message::Find(uint8_t key) const {
    for (const auto& [k, v] : params)
        if (k == key) return &v;
    return nullptr;
}

Value* Message::Find(uint8_t key) {
    for (auto& [k, v] : params)
        if (k == key) return &v;
    return nullptr;
}

Message& Message::Set(uint8_t key, Value value) {
    if (Value* existing = Find(key)) {
        *existing = std::move(value);
    } else {
        params.emplace_back(key, std::move(value));
    }
    return *this;
}

bool Message::operator==(const Message& other) const {
    // Order does not matter: with equal sizes and unique keys, finding each parameter in other is
    // enough.
    if (code != other.code || params.size() != other.params.size()) return false;
    for (const auto& [k, v] : params) {
        const Value* o = other.Find(k);
        if (!o || *o != v) return false;
    }
    return true;
}

}  // namespace kora::net
