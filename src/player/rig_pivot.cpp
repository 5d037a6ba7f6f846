/*
 * Inserts a new parent above a transform without moving it: a child at local (0, 1.6, 0) ends at
 * zero under a pivot at (0, 1.6, 0). The pivot must copy parent and pose before the object is
 * reparented and reset.
 */
#include "player/rig_pivot.h"

#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace kora {

Transform& TakePlaceOf(Transform& object, std::string name) {
    GameObject* pivot = Runtime::Get().CreateGameObject(std::move(name));
    pivot->SetLayer(object.gameObject().layer());
    Transform& p = pivot->transform();
    p.SetParent(object.parent(), false);
    p.SetLocalPosition(object.localPosition());
    p.SetLocalRotation(object.localRotation());
    object.SetParent(&p, false);
    object.SetLocalPosition(Vector3::zero);
    object.SetLocalRotation(Quaternion::identity);
    return p;
}

}  // namespace kora
