#pragma once
// Weak, generation-checked handles to engine objects. A Ref reads as none once its object is destroyed,
// so game code never dereferences a dangling pointer across frames.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kora {

class Object;

// One slot per live object; a slot's generation changes when its object dies, which invalidates every Ref.
class HandleTable {
  public:
    struct Handle {
        uint32_t index = 0;
        uint32_t generation = 0;
    };

    Handle Register(Object* object);
    void Release(Handle handle);
    Object* Resolve(Handle handle) const {
        if (handle.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }
    size_t live() const { return slots_.size() - free_.size(); }

  private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Every engine object (game objects and components) is an Object with a handle in its runtime's table.
class Object {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    HandleTable* handleTable() const { return table_; }
    HandleTable::Handle handle() const { return handle_; }
    // True from creation until the object is actually freed (deferred destroy keeps it alive to frame end).
    bool destroyRequested() const { return destroyRequested_; }

  private:
    friend class Runtime;
    friend class GameObject;
    HandleTable* table_ = nullptr;
    HandleTable::Handle handle_{};
    bool destroyRequested_ = false;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit by design, as with pointers
        if (object != nullptr && object->handleTable() != nullptr) {
            table_ = object->handleTable();
            handle_ = object->handle();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : table_(other.table_), handle_(other.handle_) {}

    T* get() const {
        if (table_ == nullptr) return nullptr;
        return static_cast<T*>(table_->Resolve(handle_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { table_ = nullptr; }

    // Checked downcast: none when the object is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    // Two Refs are equal when they name the same object, or both read as none.
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const Object*>(get()) == static_cast<const Object*>(o.get());
    }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

  private:
    template <class U>
    friend class Ref;
    HandleTable* table_ = nullptr;
    HandleTable::Handle handle_{};
};

}  // namespace kora
