#pragma once
// Reading designer field values from content JSON. Every failure names the file and the field path, e.g.
//   content/templates/Crate.json: objects/Lid/components[1](BoxCollider).size: expected an array of 3 numbers

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace kora {

class GameObject;
class Component;

// The name of a template in content/templates, kept as a name and instantiated on demand.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

class FieldContext {
  public:
    explicit FieldContext(std::string file) : file_(std::move(file)) {}

    // Records the first error (with file and current field path) and returns false.
    bool Fail(std::string_view message);
    // Same, at a field path recorded earlier.
    bool FailAt(std::string_view where, std::string_view message);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // The first error's message alone, without file and field.
    const std::string& message() const { return message_; }
    const std::string& file() const { return file_; }

    void Push(std::string segment) { path_.push_back(std::move(segment)); }
    void Pop() { path_.pop_back(); }
    std::string Where() const;

    // Object references are bound once every object of the tree exists.
    using Binder = std::function<bool(GameObject* target, FieldContext& ctx)>;
    void DeferReference(std::string path, Binder bind);
    struct Deferred {
        std::string path;
        std::string where;
        Binder bind;
        GameObject* base = nullptr;  // the object the path is relative to; null: the tree or scene root
    };
    std::vector<Deferred>& deferred() { return deferred_; }

    // Unknown keys are reported as warnings, collected here.
    std::vector<std::string>& warnings() { return warnings_; }

  private:
    std::string file_;
    std::vector<std::string> path_;
    std::string error_;
    std::string message_;
    std::vector<Deferred> deferred_;
    std::vector<std::string> warnings_;
};

// Scoped field path segment.
class FieldScope {
  public:
    FieldScope(FieldContext& ctx, std::string segment) : ctx_(ctx) { ctx_.Push(std::move(segment)); }
    ~FieldScope() { ctx_.Pop(); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

  private:
    FieldContext& ctx_;
};

const char* JsonTypeName(const nlohmann::json& v);

template <class T>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& v, bool& out, FieldContext& ctx);
};
template <>
struct FieldCodec<int> {
    static bool Read(const nlohmann::json& v, int& out, FieldContext& ctx);
};
template <>
struct FieldCodec<int64_t> {
    static bool Read(const nlohmann::json& v, int64_t& out, FieldContext& ctx);
};
template <>
struct FieldCodec<uint8_t> {
    static bool Read(const nlohmann::json& v, uint8_t& out, FieldContext& ctx);
};
template <>
struct FieldCodec<float> {
    static bool Read(const nlohmann::json& v, float& out, FieldContext& ctx);
};
template <>
struct FieldCodec<double> {
    static bool Read(const nlohmann::json& v, double& out, FieldContext& ctx);
};
template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& v, std::string& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Vector2> {
    static bool Read(const nlohmann::json& v, Vector2& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(const nlohmann::json& v, Vector3& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Vector4> {
    static bool Read(const nlohmann::json& v, Vector4& out, FieldContext& ctx);
};
// Euler angles [x, y, z] in degrees, or [x, y, z, w].
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const nlohmann::json& v, Quaternion& out, FieldContext& ctx);
};
// "#RRGGBB", "#RRGGBBAA", a colour name, or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& v, Color& out, FieldContext& ctx);
};
template <>
struct FieldCodec<Rect> {
    static bool Read(const nlohmann::json& v, Rect& out, FieldContext& ctx);
};
// [[time, value], ...] or [{"time":, "value":, "inTangent":, "outTangent":}, ...].
template <>
struct FieldCodec<AnimationCurve> {
    static bool Read(const nlohmann::json& v, AnimationCurve& out, FieldContext& ctx);
};
template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const nlohmann::json& v, TemplateRef& out, FieldContext& ctx);
};

// Enums from their integer value.
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static bool Read(const nlohmann::json& v, E& out, FieldContext& ctx) {
        int value = 0;
        if (!FieldCodec<int>::Read(v, value, ctx)) return false;
        out = static_cast<E>(value);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const nlohmann::json& v, std::vector<T>& out, FieldContext& ctx) {
        if (!v.is_array()) return ctx.Fail(std::string("expected an array, got ") + JsonTypeName(v));
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            if (!FieldCodec<T>::Read(v[i], out[i], ctx)) return false;
        }
        return true;
    }
};

// Resolves a component of type T on `target`; defined in object_builder.cpp for GameObject and Component.
bool BindReference(GameObject* target, Ref<GameObject>& out, FieldContext& ctx);
template <class T>
bool BindReference(GameObject* target, Ref<T>& out, FieldContext& ctx);

// A path relative to the template or scene root ("" or "." is the root itself), or null for none.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const nlohmann::json& v, Ref<T>& out, FieldContext& ctx) {
        out.reset();
        if (v.is_null()) return true;
        if (!v.is_string()) return ctx.Fail(std::string("expected an object path, got ") + JsonTypeName(v));
        Ref<T>* slot = &out;
        ctx.DeferReference(v.get<std::string>(), [slot](GameObject* target, FieldContext& c) {
            return BindReference(target, *slot, c);
        });
        return true;
    }
};

}  // namespace kora
