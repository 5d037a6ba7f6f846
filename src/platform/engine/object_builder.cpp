/*
 * Turns JSON object nodes into GameObject trees in three stages that must run in order. Build
 * creates each tree and records its root, ResolveReferences binds references that had to wait for
 * their targets, and Activate ends construction and gives up the roots. Until then the builder is
 * responsible for them, and its destructor frees whatever was never activated. ctx_ travels
 * through the whole process, holding the current file and field path, the first-hand errors, the
 * warnings and the deferred references. Templates temporarily replace it with a context of their
 * own.
 */
#include "platform/engine/object_builder.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

using nlohmann::json;

namespace {
constexpr int kMaxTemplateDepth = 16;

// Used only to warn about misspelt keys; a key missing from this list is still not an error.
// "comment" is listed so authors can annotate a node without a warning.
bool IsObjectKey(const std::string& key) {
    static const char* kKeys[] = {"name",  "tag",        "layer",    "active",   "position", "rotation",
                                  "scale", "components", "children", "template", "comment"};
    for (const char* k : kKeys) {
        if (key == k) return true;
    }
    return false;
}

void MarkConstructing(GameObject& go, bool on);
}  // namespace

// Any GameObject satisfies a GameObject reference, so this binding can't fail and has nothing to
// report to the context.
bool BindReference(GameObject* target, Ref<GameObject>& out, FieldContext& /*ctx*/) {
    out = Ref<GameObject>(target);
    return true;
}

ObjectBuilder::ObjectBuilder(Runtime& runtime, std::string file) : runtime_(runtime), ctx_(std::move(file)) {}

// Roots still listed here mean Activate never ran, so a caller that gives up after an error can
// simply let the builder go out of scope.
ObjectBuilder::~ObjectBuilder() {
    if (!roots_.empty()) Abort();
}

GameObject* ObjectBuilder::Build(const json& node, Transform* parent, Scene* scene) {
    GameObject* go = BuildNode(node, parent, scene, 0);
    if (go == nullptr) return nullptr;
    // Only finished roots are recorded. A failed one was already freed by BuildNode, and children
    // are reached through their parent, so listing either would lead to a double free.
    roots_.push_back(go);
    return go;
}

GameObject* ObjectBuilder::BuildNode(const json& node, Transform* parent, Scene* scene, int depth) {
    if (!node.is_object()) {
        ctx_.Fail(std::string("expected an object node, got ") + JsonTypeName(node));
        return nullptr;
    }
    GameObject* go = nullptr;
    bool isInstance = false;
    if (auto t = node.find("template"); t != node.end()) {
        if (!t->is_string()) {
            FieldScope scope(ctx_, "template");
            ctx_.Fail("expected a template name");
            return nullptr;
        }
        const std::string name = t->get<std::string>();
        // Counted across children too: a template that lists itself as a child must end here, not in a
        // stack overflow.
        if (templateDepth_ >= kMaxTemplateDepth) {
            ctx_.Fail("templates nest deeper than " + std::to_string(kMaxTemplateDepth) +
                      " (a cycle?): " + name);
            return nullptr;
        }
        std::string error;
        JsonPtr nested = runtime_.content().Template(name, &error);
        if (!nested) {
            ctx_.Fail(error);
            return nullptr;
        }
        // The nested file reports its own errors and resolves its paths from its own root.
        FieldContext inner("content/templates/" + name + ".json");
        // After this swap ctx_ is the template's context and inner holds the outer one; the second
        // swap reverses that and leaves the template's results in inner. Don't add a return
        // between the two, or the builder would keep reporting against the wrong file.
        std::swap(ctx_, inner);
        ++templateDepth_;
        go = BuildNode(*nested, parent, scene, depth + 1);
        --templateDepth_;
        std::swap(ctx_, inner);
        if (go == nullptr) {
            ctx_.Fail("in template " + name + ": " + inner.error());
            return nullptr;
        }
        // A reference with no base gets this instance as its base, so its path is looked up inside
        // the template's own tree. One that already has a base came from a more deeply nested
        // template and must keep it.
        for (auto& d : inner.deferred()) {
            if (d.base == nullptr) d.base = go;
            ctx_.deferred().push_back(std::move(d));
        }
        for (auto& w : inner.warnings())
            ctx_.warnings().push_back(std::move(w));
        isInstance = true;
    } else {
        // A name that is not a string is reported by ApplyObjectKeys, which reads it through the codec.
        auto name = node.find("name");
        go = runtime_.CreateGameObject(
            name != node.end() && name->is_string() ? name->get<std::string>() : std::string("GameObject"),
            scene, true);
        // Only plain nodes are attached here; for a template, the nested BuildNode call received
        // the same parent and has done it already.
        if (parent != nullptr) go->transform().SetParent(parent, false);
    }
    // Failure travels upwards: the failing child frees itself and returns null, then its parent
    // fails here and is freed in turn.
    if (!ApplyObjectKeys(*go, node, isInstance)) {
        runtime_.FreeSilently(go);
        return nullptr;
    }
    return go;
}

bool ObjectBuilder::ApplyObjectKeys(GameObject& go, const json& node, bool isTemplateInstance) {
    FieldScope objectScope(ctx_, go.name());
    for (const auto& [key, value] : node.items()) {
        if (!IsObjectKey(key)) ctx_.warnings().push_back(ctx_.Where() + ": unknown key '" + key + "'");
    }
    // An absent key counts as success and leaves out untouched. The type of out selects the codec,
    // so the variable declared for a key decides how its JSON is read.
    auto readInto = [&](const char* key, auto& out) {
        auto it = node.find(key);
        if (it == node.end()) return true;
        FieldScope scope(ctx_, key);
        return FieldCodec<std::decay_t<decltype(out)>>::Read(*it, out, ctx_);
    };
    // Starting from the current values makes a template instance override only the keys it writes:
    // one that sets just "name" keeps the template's position. The values are read into locals
    // first, so a bad one returns before any setter has run.
    std::string name = go.name();
    std::string tag = go.tag();
    bool active = go.activeSelf();
    Vector3 position = go.transform().localPosition();
    Quaternion rotation = go.transform().localRotation();
    Vector3 scale = go.transform().localScale();
    if (!readInto("name", name) || !readInto("tag", tag) || !readInto("active", active) ||
        !readInto("position", position) || !readInto("rotation", rotation) || !readInto("scale", scale)) {
        return false;
    }
    // A layer may be a name or a number, so it can't go through readInto. Names are looked up,
    // with a negative result meaning unknown; numbers must be 0 to 31, so 32 fails.
    if (auto it = node.find("layer"); it != node.end()) {
        FieldScope scope(ctx_, "layer");
        int layer = 0;
        if (it->is_string()) {
            layer = runtime_.content().NameToLayer(it->get<std::string>());
            if (layer < 0) return ctx_.Fail("unknown layer '" + it->get<std::string>() + "'");
        } else if (!FieldCodec<int>::Read(*it, layer, ctx_)) {
            return false;
        } else if (layer < 0 || layer > 31) {
            return ctx_.Fail("layer must be 0 to 31");
        }
        go.SetLayer(layer);
    }
    go.SetName(name);
    go.SetTag(tag);
    go.SetActive(active);
    go.transform().SetLocalPosition(position);
    go.transform().SetLocalRotation(rotation);
    go.transform().SetLocalScale(scale);
    // An instance takes its components and children from the template; those keys on the instance
    // node are not read.
    if (isTemplateInstance) return true;

    if (auto it = node.find("components"); it != node.end()) {
        if (!AddComponents(go, *it)) return false;
    }
    if (auto it = node.find("children"); it != node.end()) {
        FieldScope scope(ctx_, "children");
        if (!it->is_array()) return ctx_.Fail("expected an array of object nodes");
        for (const auto& child : *it) {
            if (BuildNode(child, &go.transform(), go.scene(), 0) == nullptr) return false;
        }
    }
    return true;
}

bool ObjectBuilder::AddComponents(GameObject& go, const json& list) {
    if (!list.is_array()) {
        FieldScope scope(ctx_, "components");
        return ctx_.Fail("expected an array of components");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string typeName;
        auto typeKey = c.is_object() ? c.find("type") : c.end();
        // The type is worked out before the scope opens so that error paths can show it, as in
        // components[2](Mover). The checks follow the scope so that their messages carry the
        // index.
        const bool typeIsText = c.is_object() && typeKey != c.end() && typeKey->is_string();
        if (typeIsText) typeName = typeKey->get<std::string>();
        FieldScope scope(ctx_, "components[" + std::to_string(i) + "](" + typeName + ")");
        if (!c.is_object()) return ctx_.Fail("expected a component object");
        if (typeKey != c.end() && !typeIsText) {
            FieldScope typeScope(ctx_, "type");
            return ctx_.Fail(std::string("expected a component type name, got ") + JsonTypeName(*typeKey));
        }
        const ComponentType* type = TypeRegistry::Instance().FindComponent(typeName);
        // An entry with no "type" key also ends up here, with an empty name, and gets its own
        // message.
        if (type == nullptr) {
            return ctx_.Fail(typeName.empty() ? std::string("component without a \"type\"")
                                              : "unknown component type '" + typeName + "'");
        }
        std::unique_ptr<Component> instance = type->create();
        // Ownership moves to the object on the next line, so the raw pointer is kept for filling
        // in fields. If a field fails, the component goes when BuildNode frees its object.
        Component* raw = instance.get();
        go.AddComponentInstance(std::move(instance), type->hooks);
        for (const auto& [key, value] : c.items()) {
            if (key == "type" || key == "comment") continue;
            FieldScope fieldScope(ctx_, key);
            // Handled apart from the registered fields because it is set on the Component base,
            // whatever the type.
            if (key == "enabled") {
                bool enabled = true;
                if (!FieldCodec<bool>::Read(value, enabled, ctx_)) return false;
                raw->SetEnabled(enabled);
                continue;
            }
            const FieldInfo* field = type->FindField(key);
            // An unknown field only warns and is skipped, whereas a known field with an unreadable
            // value fails the build.
            if (field == nullptr) {
                ctx_.warnings().push_back(ctx_.Where() + ": " + typeName + " has no field '" + key + "'");
                continue;
            }
            // Fields are members of the registered type; the component pointer is that type's base.
            if (!field->read(raw, value, ctx_)) return false;
        }
    }
    return true;
}

GameObject* ObjectBuilder::FindByPath(GameObject* root, std::string_view path) const {
    if (root == nullptr) return nullptr;
    if (path.empty() || path == ".") return root;
    Transform* t = root->transform().Find(path);
    return t == nullptr ? nullptr : &t->gameObject();
}

// Run this after the last Build, so references can point to objects built later, and before
// Activate, which empties roots_. A template base takes priority, then the given root, then a
// search of the built roots by name. It stops at the first failure, leaving earlier references
// bound.
bool ObjectBuilder::ResolveReferences(GameObject* root) {
    for (auto& d : ctx_.deferred()) {
        GameObject* target = nullptr;
        if (d.base != nullptr) {
            target = FindByPath(d.base, d.path);
        } else if (root != nullptr) {
            target = FindByPath(root, d.path);
        } else {
            // The first segment names a root and the rest is looked up below it: "Door/Handle"
            // finds root Door, then Handle. With no slash, the root itself is the target.
            const size_t slash = d.path.find('/');
            const std::string_view first = std::string_view(d.path).substr(0, slash);
            for (GameObject* r : roots_) {
                if (r->name() != first) continue;
                target = slash == std::string::npos
                             ? r
                             : FindByPath(r, std::string_view(d.path).substr(slash + 1));
                // Root names may repeat, so the search goes on past a matching root that lacks the
                // rest of the path.
                if (target != nullptr) break;
            }
        }
        if (target == nullptr) return ctx_.FailAt(d.where, "no object at path '" + d.path + "'");
        // A separate context collects the binder's message, which is then reported at the place
        // where the reference was written.
        FieldContext local(ctx_.file());
        if (!d.bind(target, local)) {
            return ctx_.FailAt(d.where, local.message());
        }
    }
    ctx_.deferred().clear();
    return true;
}

namespace {
void MarkConstructing(GameObject& go, bool on) {
    go.SetConstructing(on);
    for (Transform* child : go.transform().children())
        MarkConstructing(child->gameObject(), on);
}
}  // namespace

// Works in two passes so that no tree is still marked as constructing when the first root is
// refreshed.
void ObjectBuilder::Activate() {
    std::vector<Ref<GameObject>> built;
    for (GameObject* root : roots_) {
        MarkConstructing(*root, false);
        built.emplace_back(root);
    }
    // From here the builder no longer answers for these objects, and its destructor won't free
    // them.
    roots_.clear();
    for (auto& ref : built) {
        GameObject* root = ref.get();
        // Refreshing one root may destroy another, so each is held by Ref and checked again when
        // its turn comes.
        if (root == nullptr || root->destroyRequested()) continue;
        Transform* parent = root->transform().parent();
        // A root without a parent counts as having an active one; under an inactive parent it
        // stays inactive in the hierarchy.
        root->RefreshActive(parent == nullptr || parent->gameObject().activeInHierarchy());
    }
}

void ObjectBuilder::Abort() {
    // The list is emptied before anything is freed, so a second Abort, or the destructor, finds
    // nothing left to free.
    auto roots = std::move(roots_);
    roots_.clear();
    for (GameObject* root : roots)
        runtime_.FreeSilently(root);
}

}  // namespace kora
