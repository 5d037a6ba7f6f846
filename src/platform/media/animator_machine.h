#pragma once
// Runs one animator controller: parameter values, each layer's current state, cross-fades, transitions and
// clip events. Pure logic with no objects around it; the Animator component drives it each frame. Nothing
// allocates per frame once constructed (events go into a caller-owned buffer).

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/media/animator_controller.h"

namespace kora {

struct AnimatorStateInfo {
    std::string_view name;  // points into the shared controller
    int layer = 0;
    int state = -1;
    float normalizedTime = 0;  // grows past 1 as the state keeps playing; loops count whole cycles
    float length = 0;          // seconds at speed 1
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return state >= 0 && name == n; }
};

struct FiredAnimationEvent {
    int layer = 0;
    int state = -1;
    const AnimationEventDef* event = nullptr;
};

class AnimatorMachine {
  public:
    // Play and CrossFade without a time: a state that is already playing keeps its time, another starts at 0.
    static constexpr float kKeepTime = -INFINITY;

    explicit AnimatorMachine(std::shared_ptr<const AnimatorControllerDef> controller);

    const AnimatorControllerDef& controller() const { return *controller_; }

    // Parameters; false when the controller has no parameter of that name and type.
    bool SetFloat(std::string_view name, float value);
    bool SetInteger(std::string_view name, int value);
    bool SetBool(std::string_view name, bool value);
    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // also reads triggers
    bool HasParameter(std::string_view name) const { return controller_->FindParameter(name) >= 0; }

    int layerCount() const { return static_cast<int>(layers_.size()); }
    int FindLayer(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // layer -1: the first layer that has the state. False when no such state (nothing changes).
    bool Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    bool CrossFade(std::string_view state, float seconds, int layer = -1, float normalizedTime = kKeepTime);

    // Advances `dt` seconds (already scaled by the animator's speed) and appends the clip events passed.
    void Update(float dt, std::vector<FiredAnimationEvent>& events);

    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    AnimatorStateInfo GetNextStateInfo(int layer) const;  // state -1 when not in transition
    bool IsInTransition(int layer) const;
    // Length in seconds of a state that need not be playing (layer -1: the first that has it); 0 if none.
    float GetStateLength(std::string_view state, int layer = -1) const;
    bool HasState(std::string_view state, int layer = -1) const;

  private:
    struct Playing {
        int state = -1;
        float time = 0;      // normalised
        bool fresh = false;  // entered since the last update: events at time 0 still fire
    };
    struct Layer {
        Playing current;
        Playing next;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        float weight = 1;
    };

    int ResolveLayer(std::string_view state, int layer, int& stateIndex) const;
    void Start(int layer, int state, float seconds, float normalizedTime);
    void Advance(int layer, Playing& p, float dt, std::vector<FiredAnimationEvent>& events);
    bool Evaluate(int layer, const AnimatorTransitionDef& t, float before, float after) const;
    void Fire(int layer, const AnimatorTransitionDef& t);
    bool Condition(const AnimatorConditionDef& c) const;
    float* Param(std::string_view name, AnimatorParameterType type);
    const float* Param(std::string_view name, AnimatorParameterType type) const;

    std::shared_ptr<const AnimatorControllerDef> controller_;
    std::vector<float> values_;  // one per parameter; ints and bools stored exactly in a float
    std::vector<Layer> layers_;
};

}  // namespace kora
