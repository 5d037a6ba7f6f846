#pragma once
// Surface description for the presenter: a shader name and named properties (colours, floats, textures
// with offset and scale). "_Color" and "_MainTex" are the main colour and texture. Content form:
//   {"name": "Arms", "shader": "Standard", "properties": [
//       {"name": "_Color", "color": "#FFFFFF"}, {"name": "_MainTex", "texture": "arms_delta"}]}

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace kora {

struct MaterialProperty {
    std::string name;
    // A property carries every slot; the shader reads the one its kind needs.
    Color color{1, 1, 1, 1};
    float value = 0;
    std::string texture;
    Vector2 offset;
    Vector2 scale{1, 1};
};

class Material {
  public:
    std::string name;
    std::string shader = "Standard";
    std::vector<MaterialProperty> properties;

    bool HasProperty(std::string_view property) const { return Find(property) != nullptr; }
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color value);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    const std::string& GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, std::string texture);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);

    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    const std::string& mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::string texture) { SetTexture("_MainTex", std::move(texture)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset("_MainTex", offset); }

    const MaterialProperty* Find(std::string_view property) const;

  private:
    MaterialProperty& Get(std::string_view property);
};

}  // namespace kora
