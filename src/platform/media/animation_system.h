#pragma once
// Steps the enabled animators and legacy clip players of a runtime once per frame, after timers and
// sequences (a per-runtime service), and caches parsed controllers.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/runtime_system.h"
#include "platform/media/animator_controller.h"

namespace kora {

class Animator;
class Animation;

class AnimationSystem : public RuntimeSystem {
  public:
    AnimationSystem();
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(Animation* animation);
    void Remove(Animation* animation);

    // content/animators/<name>.json, parsed once; null with the error (file and field) logged.
    std::shared_ptr<const AnimatorControllerDef> LoadController(std::string_view name);

    void OnAfterFrame() override;

  private:
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animation>> animations_;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorControllerDef>> controllers_;
};

}  // namespace kora
