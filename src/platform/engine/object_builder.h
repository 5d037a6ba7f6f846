#pragma once
// Builds object trees from template and scene JSON. Every object and component of the tree is created and
// configured first, with no hook run; references are bound once the tree exists; only then does Activate()
// run Awake and OnEnable down the hierarchy. On any error the partial tree is freed without a hook and the
// error names the file and the field.
//
// Object node: {"name", "tag", "layer" (number or name), "active", "position", "rotation" (euler), "scale",
//               "components": [{"type": "BoxCollider", "enabled": true, <field>: <value>, ...}],
//               "children": [nodes], "template": "Name" (an instance of another template, the node's keys
//               overriding its name, pose and active flag)}

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/field_codec.h"

namespace kora {

class GameObject;
class Runtime;
class Transform;
struct Scene;

class ObjectBuilder {
  public:
    ObjectBuilder(Runtime& runtime, std::string file);
    ~ObjectBuilder();

    // Builds one tree. Null on error (see error()).
    GameObject* Build(const nlohmann::json& node, Transform* parent, Scene* scene);
    // Binds references: paths are relative to `root` when given, else their first part names a built root.
    bool ResolveReferences(GameObject* root);
    // Runs Awake/OnEnable over every built tree, in build order. The builder then owns nothing.
    void Activate();
    // Frees everything built, silently.
    void Abort();

    const std::string& error() const { return ctx_.error(); }
    const std::vector<std::string>& warnings() { return ctx_.warnings(); }
    const std::vector<GameObject*>& roots() const { return roots_; }

  private:
    GameObject* BuildNode(const nlohmann::json& node, Transform* parent, Scene* scene, int depth);
    bool ApplyObjectKeys(GameObject& go, const nlohmann::json& node, bool isTemplateInstance);
    bool AddComponents(GameObject& go, const nlohmann::json& list);
    GameObject* FindByPath(GameObject* root, std::string_view path) const;

    Runtime& runtime_;
    FieldContext ctx_;
    std::vector<GameObject*> roots_;  // trees built by this builder, owned until Activate or Abort
    std::vector<std::string> fileStack_;
    int templateDepth_ = 0;  // templates being expanded around the node being built
};

}  // namespace kora
