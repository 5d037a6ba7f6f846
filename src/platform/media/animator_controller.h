#pragma once
// An animation state machine as authored in content/animators/<name>.json: parameters, layers, states with
// their clip lengths, transitions with conditions, and clip events. Read-only once parsed, so runtimes share
// it. Transition and cross-fade durations are seconds; exit times and event times are normalised (0..1 of
// the state's length).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kora {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // floats; ints and bools read it as 0 / 1 / n
};

struct AnimatorConditionDef {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    int parameter = -1;  // index into the controller's parameters
    Mode mode = Mode::If;
    float threshold = 0;
};

struct AnimatorTransitionDef {
    int to = -1;  // state index in the layer
    std::vector<AnimatorConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.1f;
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimationEventDef {
    float time = 0;  // normalised
    std::string function;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
};

struct AnimatorStateDef {
    std::string name;
    float length = 1.0f;  // seconds of the clip at speed 1
    float speed = 1.0f;
    bool loop = false;
    std::vector<AnimatorTransitionDef> transitions;
    std::vector<AnimationEventDef> events;  // sorted by time
};

struct AnimatorLayerDef {
    std::string name;
    float defaultWeight = 1.0f;
    int defaultState = 0;
    bool ikPass = false;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> anyState;
    int FindState(std::string_view state) const;
};

struct AnimatorControllerDef {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;

    int FindParameter(std::string_view parameter) const;
    // Parses a controller; on failure returns null and names the offending field in `error`.
    static std::shared_ptr<const AnimatorControllerDef> FromJson(const nlohmann::json& json,
                                                                 std::string& error);
};

}  // namespace kora
