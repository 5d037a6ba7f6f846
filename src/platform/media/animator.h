#pragma once
// Drives an animation state machine from content/animators/<controller>.json: parameters by name, Play and
// CrossFade by state and layer, state info, speed, clip events (calling named methods on this object's
// components, see animation_events.h), IK goals per layer with the OnAnimatorIK pass, and humanoid bones.
// Animators step after timers and sequences, before the after-frame hooks.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/media/animator_machine.h"
#include "platform/media/humanoid.h"

namespace kora {

class Transform;

class Animator : public Component {
  public:
    std::string controller;  // name of the controller file, without folder or extension
    float speed = 1.0f;
    bool humanoid = true;
    bool applyRootMotion = false;
    // Steps with unscaled time, so menus keep animating while the game is paused.
    bool unscaledTime = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Loads a controller now (replacing the current one); false with the error logged.
    bool SetController(std::string_view name);
    bool hasController() const { return machine_ != nullptr; }

    // Missing parameters are logged as warnings and ignored.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;

    // Unknown states are logged as warnings and ignored. CrossFade durations are seconds.
    void Play(std::string_view state, int layer = -1, float normalizedTime = AnimatorMachine::kKeepTime);
    void CrossFade(std::string_view state, float seconds, int layer = -1,
                   float normalizedTime = AnimatorMachine::kKeepTime);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1,
                              float normalizedTime = AnimatorMachine::kKeepTime) {
        CrossFade(state, seconds, layer, normalizedTime);
    }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // Length in seconds of a state that need not be playing (layer -1: the first that has it); 0 if none.
    float GetStateLength(std::string_view state, int layer = -1) const;
    bool HasState(std::string_view state, int layer = -1) const;
    int layerCount() const;
    int GetLayerIndex(std::string_view layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // IK goals, per layer: set during OnAnimatorIK(layer) they belong to that layer; outside a pass they go
    // to the base layer. The presenter solves them; headless they are data.
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetLookAtPosition(Vector3 position);
    void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);
    Vector3 GetIKPosition(AvatarIKGoal goal, int layer = -1) const;
    Quaternion GetIKRotation(AvatarIKGoal goal, int layer = -1) const;
    float GetIKPositionWeight(AvatarIKGoal goal, int layer = -1) const;
    float GetIKRotationWeight(AvatarIKGoal goal, int layer = -1) const;
    Vector3 GetLookAtPosition(int layer = -1) const;
    float GetLookAtWeight(int layer = -1) const;

    // The bone's object below this one, or null (not humanoid, or no such child).
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    // One frame of `dt` seconds (scaled game time); run by the animation system.
    void Step(float dt);

  private:
    struct Goal {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0;
        float rotationWeight = 0;
    };
    struct IKLayer {
        std::array<Goal, kAvatarIKGoalCount> goals{};
        Vector3 lookAt;
        float lookWeight = 0, bodyWeight = 0, headWeight = 1, eyesWeight = 0, clampWeight = 0.5f;
    };
    IKLayer& WriteLayer();
    const IKLayer* ReadLayer(int layer) const;
    void MissingParameter(std::string_view name) const;
    void DispatchEvents();
    void RunIK();

    std::unique_ptr<AnimatorMachine> machine_;
    std::vector<FiredAnimationEvent> fired_;
    std::vector<IKLayer> ik_;
    std::vector<std::string> silentEvents_;  // functions already reported as without a receiver
    int ikLayer_ = -1;
};

}  // namespace kora
