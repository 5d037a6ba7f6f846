#include "objective_picker.h"

#include "base_objective.h"
#include "bomb_objective.h"
#include "flag_objective.h"
#include "modes/bomb_defuse.h"
#include "modes/cover_point_logic.h"
#include "modes/flag_info.h"
#include "platform/engine/find.h"

namespace kora {

std::unique_ptr<ObjectivePicker> ObjectivePicker::ForScene(const std::string& mode) {
    // Flags count only in a flag match; sites and bases in whatever mode their map is played.
    if (mode == "CTF" && FindObjectOfType<gx_FlagInfo>() != nullptr) return std::make_unique<FlagObjective>();
    if (FindObjectOfType<gx_BombDefuse>() != nullptr) return std::make_unique<BombObjective>();
    if (FindObjectOfType<gx_CoverPointLogic>() != nullptr) return std::make_unique<BaseObjective>();
    return nullptr;
}

}  // namespace kora
