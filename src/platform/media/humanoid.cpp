/*
 * Maps a humanoid bone to its object name by using the enum value as an index into a fixed table.
 */
#include "platform/media/humanoid.h"

#include <array>

namespace kora {

std::string_view HumanBoneName(HumanBodyBones bone) {
    // The order must match HumanBodyBones; a bone inserted there without its name here would shift
    // the later ones.
    static constexpr std::array<std::string_view, static_cast<size_t>(HumanBodyBones::LastBone)> kNames = {
        "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
        "RightFoot",     "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
        "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
        "RightHand",     "LeftToes",     "RightToes",     "UpperChest"};
    size_t i = static_cast<size_t>(bone);
    return i < kNames.size() ? kNames[i] : std::string_view();
}

}  // namespace kora
