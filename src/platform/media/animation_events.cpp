#include "platform/media/animation_events.h"

#include "platform/engine/game_object.h"

namespace kora {

AnimationEventRegistry& AnimationEventRegistry::Instance() {
    static AnimationEventRegistry registry;
    return registry;
}

void AnimationEventRegistry::Add(std::type_index type, std::string method, Handler handler) {
    handlers_[type][std::move(method)] = std::move(handler);
}

int AnimationEventRegistry::Dispatch(GameObject& object, const AnimationEvent& event) const {
    int called = 0;
    // A handler may add components; index so the walk stays valid, and only the ones present at the start.
    const size_t count = object.components().size();
    for (size_t i = 0; i < count && i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        if (c == nullptr || c->destroyRequested()) continue;
        auto type = handlers_.find(std::type_index(typeid(*c)));
        if (type == handlers_.end()) continue;
        auto it = type->second.find(event.functionName);
        if (it == type->second.end()) continue;
        it->second(*c, event);
        ++called;
    }
    return called;
}

}  // namespace kora
