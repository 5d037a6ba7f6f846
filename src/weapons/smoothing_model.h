#pragma once
// Designer settings of one remote-body smoother (position or rotation), read from the player template as an
// object: {"m_Synchronize": true, "Mode": 3, "Speed": 5, "LerpSpeed": 10, "TeleportDistance": 5}.
#include "platform/engine/field_codec.h"
#include "platform/net/smoother.h"

namespace kora {

struct gx_SmoothingModel {
    bool m_Synchronize = true;
    net::SmoothingMode Mode = net::SmoothingMode::SynchronizedSpeed;
    float Speed = 5;  // FixedSpeed: metres (degrees for rotation) per second
    float LerpSpeed = 10;
    float TeleportDistance = 5;  // a larger gap jumps instead of gliding

    net::SmootherSettings Settings() const;
};

template <>
struct FieldCodec<gx_SmoothingModel> {
    static bool Read(const nlohmann::json& v, gx_SmoothingModel& out, FieldContext& ctx);
};

}  // namespace kora
