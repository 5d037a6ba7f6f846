/*
 * Holds the compass events as one service of the current runtime, so separate runtimes do not
 * share listeners. Listeners subscribe through the accessors, which return references to the same
 * event objects that the static senders raise. Transforms are wrapped in a Ref before they are
 * passed on.
 */
#include "hud/compass_mark_event.h"

#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"

namespace kora {
namespace {

struct CompassEvents {
    CompassMarkEvent::MarkEvent mark;
    CompassMarkEvent::TransformEvent camera;
    CompassMarkEvent::TransformEvent destroy;
    CompassMarkEvent::ShowEvent show;
};

CompassEvents& Events() {
    return Runtime::Get().Service<CompassEvents>();
}

}  // namespace

CompassMarkEvent::MarkEvent& CompassMarkEvent::CompassMarkAction() {
    return Events().mark;
}
CompassMarkEvent::TransformEvent& CompassMarkEvent::ChangeCompassCameraAction() {
    return Events().camera;
}
CompassMarkEvent::TransformEvent& CompassMarkEvent::ActionDestroyMark() {
    return Events().destroy;
}
CompassMarkEvent::ShowEvent& CompassMarkEvent::ActionShowMark() {
    return Events().show;
}

void CompassMarkEvent::SetCompassMark(const CompassMark& mark) {
    Events().mark.Raise(mark);
}
void CompassMarkEvent::SetCompassCamera(Transform* view) {
    Events().camera.Raise(Ref<Transform>(view));
}
void CompassMarkEvent::DestroyMark(Transform* target) {
    Events().destroy.Raise(Ref<Transform>(target));
}
void CompassMarkEvent::ShowMark(Transform* target, bool show) {
    Events().show.Raise(Ref<Transform>(target), show);
}

// Drops the owner from each event in CompassEvents; an event added to that struct needs a line
// here too, or its listeners would outlive their owner's unsubscription.
void CompassMarkEvent::RemoveOwner(const Component* owner) {
    CompassEvents& e = Events();
    e.mark.RemoveOwner(owner);
    e.camera.RemoveOwner(owner);
    e.destroy.RemoveOwner(owner);
    e.show.RemoveOwner(owner);
}

}  // namespace kora
