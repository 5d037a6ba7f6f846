#pragma once
// The hub between marked objects and the compass strip (per runtime): marks register, the reference view
// changes, marks are destroyed or shown and hidden. Listeners subscribe while enabled.

#include "core/multicast_event.h"
#include "hud/compass_mark_record.h"

namespace kora {

class CompassMarkEvent {
  public:
    using MarkEvent = MulticastEvent<CompassMark>;
    using TransformEvent = MulticastEvent<Ref<Transform>>;
    using ShowEvent = MulticastEvent<Ref<Transform>, bool>;

    static MarkEvent& CompassMarkAction();
    static TransformEvent& ChangeCompassCameraAction();
    static TransformEvent& ActionDestroyMark();
    static ShowEvent& ActionShowMark();

    static void SetCompassMark(const CompassMark& mark);
    static void SetCompassCamera(Transform* view);
    static void DestroyMark(Transform* target);
    static void ShowMark(Transform* target, bool show);

    static void RemoveOwner(const Component* owner);
};

}  // namespace kora
