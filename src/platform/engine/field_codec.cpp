/*
 * Converts JSON values into C++ field values and records where a conversion failed. Each codec
 * checks the JSON type first and returns false through the FieldContext on a mismatch; callers
 * pass that false upwards, so the whole read stops. The context's path grows with each nested
 * scope and becomes the location in the message. Arrays of numbers share one helper that checks
 * length and element types.
 */
#include "platform/engine/field_codec.h"

#include <cmath>
#include <limits>

namespace kora {

using nlohmann::json;

bool FieldContext::Fail(std::string_view message) {
    return FailAt(Where(), message);
}

// Only the first failure is kept, because it is the cause and later ones may merely follow from
// it. The result is always false, so a codec can report and return in one statement. message_
// keeps the text without file and location.
bool FieldContext::FailAt(std::string_view where, std::string_view message) {
    if (error_.empty()) {
        error_ = file_ + ": " + std::string(where) + ": " + std::string(message);
        message_ = std::string(message);
    }
    return false;
}

// Dots go only between named parts: "weapons", "[2]" and "damage" give "weapons[2].damage". Parts
// beginning with a bracket or parenthesis attach directly.
std::string FieldContext::Where() const {
    std::string out;
    for (const auto& s : path_) {
        if (!out.empty() && !s.empty() && s[0] != '[' && s[0] != '(') out += '.';
        out += s;
    }
    return out.empty() ? "(root)" : out;
}

void FieldContext::DeferReference(std::string path, Binder bind) {
    // The location is saved as text now, since the current path changes once the enclosing scopes
    // end.
    deferred_.push_back(Deferred{std::move(path), Where(), std::move(bind)});
}

const char* JsonTypeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

namespace {
// The output must have room for `max` floats. Elements beyond the array's length are not written,
// so callers accepting a shorter array preset the defaults. Values before a bad element have
// already been written, which is why callers pass a local buffer.
bool ReadFloats(const json& v, float* out, size_t min, size_t max, FieldContext& ctx) {
    if (!v.is_array() || v.size() < min || v.size() > max) {
        return ctx.Fail(min == max ? "expected an array of " + std::to_string(min) + " numbers"
                                   : "expected an array of " + std::to_string(min) + " to " +
                                         std::to_string(max) + " numbers");
    }
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return ctx.Fail("expected numbers in the array");
        out[i] = v[i].get<float>();
    }
    return true;
}
}  // namespace

bool FieldCodec<bool>::Read(const json& v, bool& out, FieldContext& ctx) {
    if (!v.is_boolean()) return ctx.Fail(std::string("expected true or false, got ") + JsonTypeName(v));
    out = v.get<bool>();
    return true;
}

// Whole numbers written with a decimal point are accepted too: 3.0 reads as 3, while 3.5 fails.
bool FieldCodec<int64_t>::Read(const json& v, int64_t& out, FieldContext& ctx) {
    if (v.is_number_integer()) {
        out = v.get<int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // The limit lies just under 2^53, about 9.007e15, up to which a double holds each whole
        // number exactly. It also keeps the cast within the range of int64_t.
        if (std::floor(d) == d && std::fabs(d) < 9e15) {
            out = static_cast<int64_t>(d);
            return true;
        }
    }
    return ctx.Fail(std::string("expected an integer, got ") + JsonTypeName(v));
}

// Reads into 64 bits first so the range can be checked before narrowing: 3000000000 is reported as
// out of range instead of wrapping to a negative number.
bool FieldCodec<int>::Read(const json& v, int& out, FieldContext& ctx) {
    int64_t wide = 0;
    if (!FieldCodec<int64_t>::Read(v, wide, ctx)) return false;
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        return ctx.Fail("integer out of range");
    }
    out = static_cast<int>(wide);
    return true;
}

bool FieldCodec<uint8_t>::Read(const json& v, uint8_t& out, FieldContext& ctx) {
    int64_t wide = 0;
    if (!FieldCodec<int64_t>::Read(v, wide, ctx)) return false;
    // Checked before the cast, which would otherwise turn 256 into 0.
    if (wide < 0 || wide > 255) return ctx.Fail("expected an integer from 0 to 255");
    out = static_cast<uint8_t>(wide);
    return true;
}

bool FieldCodec<double>::Read(const json& v, double& out, FieldContext& ctx) {
    if (!v.is_number()) return ctx.Fail(std::string("expected a number, got ") + JsonTypeName(v));
    out = v.get<double>();
    return true;
}

// JSON integers count as numbers, so 5 and 5.0 are both accepted.
bool FieldCodec<float>::Read(const json& v, float& out, FieldContext& ctx) {
    if (!v.is_number()) return ctx.Fail(std::string("expected a number, got ") + JsonTypeName(v));
    out = v.get<float>();
    return true;
}

bool FieldCodec<std::string>::Read(const json& v, std::string& out, FieldContext& ctx) {
    if (!v.is_string()) return ctx.Fail(std::string("expected a string, got ") + JsonTypeName(v));
    out = v.get<std::string>();
    return true;
}

bool FieldCodec<Vector2>::Read(const json& v, Vector2& out, FieldContext& ctx) {
    float f[2];
    if (!ReadFloats(v, f, 2, 2, ctx)) return false;
    out = Vector2(f[0], f[1]);
    return true;
}

bool FieldCodec<Vector3>::Read(const json& v, Vector3& out, FieldContext& ctx) {
    float f[3];
    if (!ReadFloats(v, f, 3, 3, ctx)) return false;
    out = Vector3(f[0], f[1], f[2]);
    return true;
}

bool FieldCodec<Vector4>::Read(const json& v, Vector4& out, FieldContext& ctx) {
    float f[4];
    if (!ReadFloats(v, f, 4, 4, ctx)) return false;
    out = Vector4(f[0], f[1], f[2], f[3]);
    return true;
}

// The array's length chooses the meaning: three numbers are Euler angles, four are the
// quaternion's own components. The four are normalised, so hand-written values such as [0, 0, 0,
// 2] need not have unit length.
bool FieldCodec<Quaternion>::Read(const json& v, Quaternion& out, FieldContext& ctx) {
    float f[4] = {0, 0, 0, 1};
    if (!ReadFloats(v, f, 3, 4, ctx)) return false;
    if (v.size() == 3) {
        out = Quaternion::Euler(f[0], f[1], f[2]);
    } else {
        out = Quaternion(f[0], f[1], f[2], f[3]).normalized();
    }
    return true;
}

bool FieldCodec<Color>::Read(const json& v, Color& out, FieldContext& ctx) {
    if (v.is_string()) {
        if (Color::TryParseHtml(v.get<std::string>(), out)) return true;
        return ctx.Fail("expected a colour (#RRGGBB, #RRGGBBAA or a colour name)");
    }
    // Alpha is preset to 1, so [1, 0, 0] gives an opaque red.
    float f[4] = {0, 0, 0, 1};
    if (!ReadFloats(v, f, 3, 4, ctx)) return false;
    out = Color(f[0], f[1], f[2], f[3]);
    return true;
}

bool FieldCodec<Rect>::Read(const json& v, Rect& out, FieldContext& ctx) {
    float f[4];
    if (!ReadFloats(v, f, 4, 4, ctx)) return false;
    out = Rect(f[0], f[1], f[2], f[3]);
    return true;
}

// Each key may be a [time, value] pair or an object, and both forms can be mixed in one array. The
// curve is assigned only after all keys were read, so a bad key leaves `out` as it was.
bool FieldCodec<AnimationCurve>::Read(const json& v, AnimationCurve& out, FieldContext& ctx) {
    if (!v.is_array()) return ctx.Fail("expected an array of keys");
    std::vector<Keyframe> keys;
    bool tangents = false;
    for (size_t i = 0; i < v.size(); ++i) {
        // Adds the index to the path, so an error in the third key is located at "[2]".
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        const json& k = v[i];
        Keyframe key;
        if (k.is_array()) {
            float f[2];
            if (!ReadFloats(k, f, 2, 2, ctx)) return false;
            key.time = f[0];
            key.value = f[1];
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            {
                // The inner block ends this scope before the value is read; otherwise an error
                // there would be located under "time.value".
                FieldScope time(ctx, "time");
                if (!FieldCodec<float>::Read(k["time"], key.time, ctx)) return false;
            }
            {
                FieldScope value(ctx, "value");
                if (!FieldCodec<float>::Read(k["value"], key.value, ctx)) return false;
            }
            if (k.contains("inTangent") || k.contains("outTangent")) {
                // One key with a tangent sets this for the whole curve. A tangent left out of any
                // key keeps Keyframe's default.
                tangents = true;
                if (auto in = k.find("inTangent"); in != k.end()) {
                    FieldScope tangent(ctx, "inTangent");
                    if (!FieldCodec<float>::Read(*in, key.inTangent, ctx)) return false;
                }
                if (auto out = k.find("outTangent"); out != k.end()) {
                    FieldScope tangent(ctx, "outTangent");
                    if (!FieldCodec<float>::Read(*out, key.outTangent, ctx)) return false;
                }
            }
        } else {
            return ctx.Fail("expected [time, value] or {\"time\", \"value\"}");
        }
        keys.push_back(key);
    }
    // The second argument is true only when no key gave a tangent, so [[0, 0], [1, 1]] passes
    // true.
    out = AnimationCurve(std::move(keys), !tangents);
    return true;
}

// Null clears the name, which lets content say "no template" explicitly. Only the JSON type is
// checked here, so a name without a matching template file still reads successfully.
bool FieldCodec<TemplateRef>::Read(const json& v, TemplateRef& out, FieldContext& ctx) {
    if (v.is_null()) {
        out.name.clear();
        return true;
    }
    if (!v.is_string()) return ctx.Fail(std::string("expected a template name, got ") + JsonTypeName(v));
    out.name = v.get<std::string>();
    return true;
}

}  // namespace kora
