/*
 * Keeps the lists of enabled animators and clip players and steps them once per frame, animators
 * first. Components add themselves when enabled and remove themselves when disabled. It also loads
 * controller definitions by name and shares each parsed one between the animators that ask for it.
 */
#include "platform/media/animation_system.h"

#include <algorithm>

#include "platform/engine/content_library.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/time.h"
#include "platform/media/animation.h"
#include "platform/media/animator.h"

namespace kora {

AnimationSystem::AnimationSystem() {
    animators_.reserve(32);
    animations_.reserve(32);
    Runtime::Get().AddSystem(this);
}

AnimationSystem::~AnimationSystem() {
    // The runtime may already be gone here, so Current is tested for null, unlike in the
    // constructor.
    if (Runtime* r = Runtime::Current()) r->RemoveSystem(this);
}

void AnimationSystem::Add(Animator* animator) {
    // A second entry would step the animator twice per frame.
    if (std::none_of(animators_.begin(), animators_.end(),
                     [&](const Ref<Animator>& a) { return a.get() == animator; })) {
        animators_.emplace_back(animator);
    }
}
void AnimationSystem::Remove(Animator* animator) {
    // Entries whose object no longer exists are swept out on the same pass.
    std::erase_if(animators_, [&](const Ref<Animator>& a) { return !a || a.get() == animator; });
}
void AnimationSystem::Add(Animation* animation) {
    if (std::none_of(animations_.begin(), animations_.end(),
                     [&](const Ref<Animation>& a) { return a.get() == animation; })) {
        animations_.emplace_back(animation);
    }
}
void AnimationSystem::Remove(Animation* animation) {
    std::erase_if(animations_, [&](const Ref<Animation>& a) { return !a || a.get() == animation; });
}

std::shared_ptr<const AnimatorControllerDef> AnimationSystem::LoadController(std::string_view name) {
    std::string key(name);
    auto it = controllers_.find(key);
    // Cached definitions are shared and const; per-animator state belongs in the machine built
    // from them.
    if (it != controllers_.end()) return it->second;
    std::string file = "animators/" + key + ".json";
    // The name becomes part of a file path ("hero" gives animators/hero.json), so it is checked
    // before anything is read.
    if (!ContentLibrary::IsSafeName(name)) {
        Debug::LogError("Animator: '" + key + "' is not a controller name");
        return nullptr;
    }
    std::string error;
    JsonPtr json = Runtime::Get().content().ReadJson(file, &error);
    if (!json) {
        Debug::LogError("content/" + file + ": " + error);
        return nullptr;
    }
    auto def = AnimatorControllerDef::FromJson(*json, error);
    if (!def) {
        Debug::LogError("content/" + file + ": " + error);
        return nullptr;
    }
    // Only successes are cached; a failed load is tried and logged again on the next request.
    controllers_.emplace(key, def);
    return def;
}

void AnimationSystem::OnAfterFrame() {
    float dt = Time::deltaTime();
    // Index loops: an event handler may enable or disable animators, which edits these lists.
    for (size_t i = 0; i < animators_.size(); ++i) {
        // A copy, because a handler run by Step may grow the list and move its elements. Entries
        // appended meanwhile are reached in this same pass, as the size is read again each turn.
        Ref<Animator> a = animators_[i];
        if (a && a->isActiveAndEnabled()) a->Step(a->unscaledTime ? Time::unscaledDeltaTime() : dt);
    }
    for (size_t i = 0; i < animations_.size(); ++i) {
        Ref<Animation> a = animations_[i];
        if (a && a->isActiveAndEnabled()) a->Step(dt);
    }
}

}  // namespace kora
