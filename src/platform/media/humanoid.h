#pragma once
// Humanoid rig vocabulary: IK goals and the bones an animated body exposes as named child objects
// ("Hips", "RightHand", ...), found anywhere below the animator's object.

#include <string_view>

namespace kora {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
constexpr int kAvatarIKGoalCount = 4;

enum class HumanBodyBones {
    Hips = 0,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    UpperChest,
    LastBone
};

// The child object name of a bone ("RightHand"); empty for LastBone.
std::string_view HumanBoneName(HumanBodyBones bone);

}  // namespace kora
