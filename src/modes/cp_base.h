#pragma once
// Which capture base a cover point is; its name appears in the feed line of a capture.
#include <string>

#include "platform/engine/field_codec.h"

namespace kora {

enum class CPBase : int32_t { Base1 = 0, Base2 = 1, Base3 = 2, Base4 = 3, Base5 = 4 };

// "Base1" … "Base5".
std::string CPBaseName(CPBase base);

// A member name or its number.
template <>
struct FieldCodec<CPBase> {
    static bool Read(const nlohmann::json& v, CPBase& out, FieldContext& ctx);
};

}  // namespace kora
