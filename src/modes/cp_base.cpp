/*
 * Turns capture bases into their names and reads them back from JSON, by name or by number.
 */
#include "modes/cp_base.h"

namespace kora {

std::string CPBaseName(CPBase base) {
    return "Base" + std::to_string(static_cast<int>(base) + 1);
}

bool FieldCodec<CPBase>::Read(const nlohmann::json& v, CPBase& out, FieldContext& ctx) {
    // -1 marks a name that matched nothing: "Base3" gives 2, while the number 5 fails the range
    // check.
    int value = -1;
    if (v.is_string()) {
        for (int i = 0; i < 5; ++i)
            if (v.get<std::string>() == CPBaseName(static_cast<CPBase>(i))) value = i;
        if (value < 0) return ctx.Fail("unknown member name '" + v.get<std::string>() + "'");
    } else if (!FieldCodec<int>::Read(v, value, ctx)) {
        return false;
    }
    if (value < 0 || value > 4)
        return ctx.Fail("value " + std::to_string(value) + " is outside the enumeration");
    out = static_cast<CPBase>(value);
    return true;
}

}  // namespace kora
