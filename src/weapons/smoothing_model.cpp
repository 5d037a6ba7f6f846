/*
 * Reads a smoothing model from JSON and converts it into the settings that a network smoother
 * takes.
 */
#include "weapons/smoothing_model.h"

#include <nlohmann/json.hpp>

namespace kora {

// m_Synchronize is not carried over, so code that depends on it must read it from the model.
net::SmootherSettings gx_SmoothingModel::Settings() const {
    net::SmootherSettings s;
    s.mode = Mode;
    s.fixedSpeed = Speed;
    s.lerpSpeed = LerpSpeed;
    s.teleportDistance = TeleportDistance;
    return s;
}

// Keys that are absent keep the value already in out: {"Speed": 8} changes nothing else. An
// unknown key fails the read, so a misspelt setting is not silently ignored. On failure, keys read
// earlier stay written.
bool FieldCodec<gx_SmoothingModel>::Read(const nlohmann::json& v, gx_SmoothingModel& out, FieldContext& ctx) {
    if (!v.is_object()) return ctx.Fail(std::string("expected an object, got ") + JsonTypeName(v));
    for (const auto& [key, value] : v.items()) {
        FieldScope scope(ctx, key);
        bool ok = true;
        if (key == "m_Synchronize")
            ok = FieldCodec<bool>::Read(value, out.m_Synchronize, ctx);
        else if (key == "Mode")
            ok = FieldCodec<net::SmoothingMode>::Read(value, out.Mode, ctx);
        else if (key == "Speed")
            ok = FieldCodec<float>::Read(value, out.Speed, ctx);
        else if (key == "LerpSpeed")
            ok = FieldCodec<float>::Read(value, out.LerpSpeed, ctx);
        else if (key == "TeleportDistance")
            ok = FieldCodec<float>::Read(value, out.TeleportDistance, ctx);
        else
            return ctx.Fail("unknown smoothing setting \"" + key + "\"");
        if (!ok) return false;
    }
    return true;
}

}  // namespace kora
