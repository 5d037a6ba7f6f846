/*
 * Holds the tables that turn a type name or C++ type from content into its description, and
 * applies JSON objects to structs through those descriptions. The first registration of a
 * component name or struct type wins. Lookups return pointers into the tables, or null when
 * nothing matches.
 */
#include "platform/engine/component_registry.h"

#include <cstdio>

namespace kora {

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(ComponentType type) {
    if (components_.count(type.name) != 0) {
        std::fprintf(stderr, "component type %s registered twice; the first stays\n", type.name.c_str());
        return;
    }
    // The key needs its own copy, because the type and the name inside it are moved away in the
    // same call.
    std::string name = type.name;
    components_.emplace(std::move(name), std::move(type));
}

void TypeRegistry::Add(StructType type) {
    structNames_.emplace(type.name, type.type);
    structs_.emplace(type.type, std::move(type));
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
    auto it = components_.find(std::string(name));
    return it == components_.end() ? nullptr : &it->second;
}

const StructType* TypeRegistry::FindStruct(std::type_index type) const {
    auto it = structs_.find(type);
    return it == structs_.end() ? nullptr : &it->second;
}

// Goes through the type index, so a struct found by name is the same entry as one found by type.
const StructType* TypeRegistry::FindStruct(std::string_view name) const {
    auto it = structNames_.find(std::string(name));
    return it == structNames_.end() ? nullptr : FindStruct(it->second);
}

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

const FieldInfo* StructType::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

// Fields missing from the JSON keep the value they had in the target. A field that fails to read
// stops the loop, leaving earlier fields already written.
bool ReadStructFields(const StructType& type, void* target, const nlohmann::json& json, FieldContext& ctx) {
    for (const auto& [key, value] : json.items()) {
        if (key == "comment") continue;
        // The key joins the path before the lookup, so warnings and errors both point at it.
        FieldScope scope(ctx, key);
        const FieldInfo* field = type.FindField(key);
        if (field == nullptr) {
            ctx.warnings().push_back(ctx.Where() + ": " + type.name + " has no field '" + key + "'");
            continue;
        }
        if (!field->read(target, value, ctx)) return false;
    }
    return true;
}

}  // namespace kora
