/*
 * Keeps a material's properties in a small list searched by name. Getters go through Find and fall
 * back to a fixed default when the name is absent, so reading never changes the list. Setters go
 * through Get, which adds the missing property first.
 */
#include "platform/media/material.h"

#include "platform/engine/component_registry.h"

namespace kora {

KORA_STRUCT(MaterialProperty) {
    d.Field("name", &MaterialProperty::name);
    d.Field("color", &MaterialProperty::color);
    d.Field("float", &MaterialProperty::value);
    d.Field("texture", &MaterialProperty::texture);
    d.Field("offset", &MaterialProperty::offset);
    d.Field("scale", &MaterialProperty::scale);
}

KORA_STRUCT(Material) {
    d.Field("name", &Material::name);
    d.Field("shader", &Material::shader);
    d.Field("properties", &Material::properties);
}

namespace {
// GetTexture returns a reference, so its fallback must be an object that outlives the call.
const std::string kNoTexture;
}

const MaterialProperty* Material::Find(std::string_view property) const {
    for (const MaterialProperty& p : properties) {
        if (p.name == property) return &p;
    }
    return nullptr;
}

// A new property starts with the defaults in its other slots, so after SetFloat on a new name
// HasProperty is true and GetColor still gives white. The reference is good only until the next
// property is added, because push_back can move the list; the setters use it at once.
MaterialProperty& Material::Get(std::string_view property) {
    for (MaterialProperty& p : properties) {
        if (p.name == property) return p;
    }
    MaterialProperty p;
    p.name = std::string(property);
    properties.push_back(std::move(p));
    return properties.back();
}

Color Material::GetColor(std::string_view property) const {
    const MaterialProperty* p = Find(property);
    return p ? p->color : Color::white;
}
void Material::SetColor(std::string_view property, Color value) {
    Get(property).color = value;
}
float Material::GetFloat(std::string_view property) const {
    const MaterialProperty* p = Find(property);
    return p ? p->value : 0.0f;
}
void Material::SetFloat(std::string_view property, float value) {
    Get(property).value = value;
}
const std::string& Material::GetTexture(std::string_view property) const {
    const MaterialProperty* p = Find(property);
    return p ? p->texture : kNoTexture;
}
void Material::SetTexture(std::string_view property, std::string texture) {
    Get(property).texture = std::move(texture);
}
Vector2 Material::GetTextureOffset(std::string_view property) const {
    const MaterialProperty* p = Find(property);
    return p ? p->offset : Vector2();
}
void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    Get(property).offset = offset;
}
// The fallback of (1, 1) equals the member's own default, so a missing property and a fresh one
// read alike.
Vector2 Material::GetTextureScale(std::string_view property) const {
    const MaterialProperty* p = Find(property);
    return p ? p->scale : Vector2(1, 1);
}
void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    Get(property).scale = scale;
}

}  // namespace kora
