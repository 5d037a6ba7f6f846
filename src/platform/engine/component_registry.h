/*
 * Connects C++ types with the JSON that fills them. A macro registers a type by running its
 * describe body, which turns member pointers into reader functions stored under field names.
 * Content code later looks the type up, and each reader picks the FieldCodec of its member's type;
 * a member that is itself a registered struct leads back into the registry, so nested objects are
 * read recursively.
 */
#pragma once
// Component types and data structs known to content, with their designer fields. Registration happens from
// static initialisers in each type's .cpp:
//
//   KORA_COMPONENT(BoxCollider) {
//       d.Field("center", &BoxCollider::center);
//       d.Field("size", &BoxCollider::size);
//   }
//   KORA_STRUCT(WeaponInfo) { d.Field("Name", &WeaponInfo::Name); }
//
// The registries are filled before main and only read afterwards, so runtimes on several threads share them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"

namespace kora {

// One designer field: reads its JSON value into the object at `target`.
struct FieldInfo {
    std::string name;
    // The target must point to the exact type the field was registered for, since nothing at run
    // time can check a void pointer. False means the read failed.
    std::function<bool(void* target, const nlohmann::json& value, FieldContext& ctx)> read;
};

struct ComponentType {
    std::string name;
    // typeid(void) is a placeholder, needed because type_index has no default constructor;
    // registration replaces it.
    std::type_index type = typeid(void);
    uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> create;
    // The cast has to go through the registered type, because its Component base may sit at a
    // different address than the object.
    std::function<Component*(void*)> fromVoid;  // the registered type's pointer as a Component
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view field) const;
};

struct StructType {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(std::string_view field) const;
};

class TypeRegistry {
  public:
    static TypeRegistry& Instance();
    void Add(ComponentType type);
    void Add(StructType type);
    const ComponentType* FindComponent(std::string_view name) const;
    const StructType* FindStruct(std::type_index type) const;
    const StructType* FindStruct(std::string_view name) const;

  private:
    std::unordered_map<std::string, ComponentType> components_;
    std::unordered_map<std::type_index, StructType> structs_;
    // Leads from a name to the key of structs_, so the full description is stored once.
    std::unordered_map<std::string, std::type_index> structNames_;
};

// Reads every field of `json` (an object) into `target` of a registered struct type; unknown keys warn.
bool ReadStructFields(const StructType& type, void* target, const nlohmann::json& json, FieldContext& ctx);

// Lives only while the describe function runs and appends to a vector owned by the type being
// registered. The readers it creates do not refer back to it.
template <class T>
class FieldDescriber {
  public:
    explicit FieldDescriber(std::vector<FieldInfo>& fields) : fields_(fields) {}
    // M is deduced from the member and selects the codec at compile time. C may be a base of T, so
    // inherited members can be exposed as well.
    template <class M, class C>
    void Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        fields_.push_back(
            FieldInfo{std::move(name), [member](void* target, const nlohmann::json& v, FieldContext& ctx) {
                          // Casting to T before applying the member pointer lets the compiler
                          // adjust the address for members of a base.
                          T* obj = static_cast<T*>(target);
                          return FieldCodec<M>::Read(v, obj->*member, ctx);
                      }});
    }

  private:
    std::vector<FieldInfo>& fields_;
};

// The bool result exists only so that a static variable can be initialised with the call, which is
// what runs the registration. T needs a default constructor, and its hook mask is computed here
// once for the type.
template <class T>
bool RegisterComponentType(const char* name, void (*describe)(FieldDescriber<T>&)) {
    ComponentType type;
    type.name = name;
    type.type = typeid(T);
    type.hooks = HookMaskOf<T>();
    type.create = [] { return std::unique_ptr<Component>(new T()); };
    type.fromVoid = [](void* p) -> Component* { return static_cast<T*>(p); };
    FieldDescriber<T> d(type.fields);
    describe(d);
    TypeRegistry::Instance().Add(std::move(type));
    return true;
}

template <class T>
bool RegisterStructType(const char* name, void (*describe)(FieldDescriber<T>&)) {
    StructType type;
    type.name = name;
    type.type = typeid(T);
    FieldDescriber<T> d(type.fields);
    describe(d);
    TypeRegistry::Instance().Add(std::move(type));
    return true;
}

// Registered structs decode from JSON objects wherever they appear as fields.
template <class T>
requires std::is_class_v<T> && std::is_default_constructible_v<T>
struct FieldCodec<T> {
    // Types with a full specialisation of FieldCodec, such as Vector3, never get here. The
    // registry is searched at each read rather than at compile time, so a struct field may be
    // described before the struct itself has registered.
    static bool Read(const nlohmann::json& v, T& out, FieldContext& ctx) {
        const StructType* type = TypeRegistry::Instance().FindStruct(std::type_index(typeid(T)));
        if (type == nullptr) return ctx.Fail("has a type that content cannot read");
        if (!v.is_object()) return ctx.Fail(std::string("expected an object of ") + type->name);
        return ReadStructFields(*type, &out, v, ctx);
    }
};

}  // namespace kora

// Two levels are needed so that __LINE__ expands to its number before ## joins it; with one level
// each name would end in the literal text __LINE__.
#define KORA_REG_CONCAT2(a, b) a##b
#define KORA_REG_CONCAT(a, b) KORA_REG_CONCAT2(a, b)

// Declares the describe function, registers it from a static initialiser, then opens its
// definition, so the braces after the macro become the body. Names carry the line number, so two
// uses in one file must be on different lines.
#define KORA_COMPONENT(T)                                                                \
    static void KORA_REG_CONCAT(KoraDescribe_, __LINE__)(::kora::FieldDescriber<T> & d); \
    [[maybe_unused]] static const bool KORA_REG_CONCAT(kKoraRegistered_, __LINE__) =     \
        ::kora::RegisterComponentType<T>(#T, &KORA_REG_CONCAT(KoraDescribe_, __LINE__)); \
    static void KORA_REG_CONCAT(KoraDescribe_, __LINE__)([[maybe_unused]] ::kora::FieldDescriber<T> & d)

#define KORA_STRUCT(T)                                                                   \
    static void KORA_REG_CONCAT(KoraDescribe_, __LINE__)(::kora::FieldDescriber<T> & d); \
    [[maybe_unused]] static const bool KORA_REG_CONCAT(kKoraRegistered_, __LINE__) =     \
        ::kora::RegisterStructType<T>(#T, &KORA_REG_CONCAT(KoraDescribe_, __LINE__));    \
    static void KORA_REG_CONCAT(KoraDescribe_, __LINE__)([[maybe_unused]] ::kora::FieldDescriber<T> & d)

#include "platform/engine/game_object.h"

namespace kora {

// Takes the first component GetComponent finds for T and leaves `out` unchanged when there is
// none. The target must not be null.
template <class T>
bool BindReference(GameObject* target, Ref<T>& out, FieldContext& ctx) {
    static_assert(std::is_base_of_v<Component, T>, "references in content name objects or components");
    T* c = target->GetComponent<T>();
    if (c == nullptr)
        return ctx.Fail("object '" + target->name() + "' has no component of the referenced type");
    out = Ref<T>(c);
    return true;
}

}  // namespace kora
