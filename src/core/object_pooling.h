#pragma once
// The scene's pool of reused objects (bullets, decals, blood, death icons), handed out by name in
// round-robin order. The pool never grows and never asks whether an instance is still in use: the oldest
// one is simply taken again. Instances live under the pool object, inactive until handed out.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/field_codec.h"
#include "platform/engine/math.h"

namespace kora {

struct PreRegister {
    std::string Name;
    TemplateRef Template;
    int Lenght = 10;
};

class gx_ObjectPooling : public Component {
  public:
    struct PoolObject {
        std::string Name;
        TemplateRef Template;
        std::vector<Ref<GameObject>> PoolList;
        int CurrentPool = 0;
    };

    std::vector<PreRegister> RegistreOnStart;
    std::vector<PoolObject> PoolObjectList;

    static gx_ObjectPooling* Instance();

    void RegisterObject(const std::string& _name, const TemplateRef& _template, int count);
    // The next instance of `objectName` placed and activated, or null (logged) for an unknown name.
    GameObject* Instantiate(std::string_view objectName, Vector3 position, Quaternion rotation);

    void Awake() override;

  private:
    GameObject* Create(const TemplateRef& templ);
};

}  // namespace kora
