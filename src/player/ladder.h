#pragma once
// A climbable ladder: three glide points (bottom, middle, top) and two trigger volumes, its children, named
// "TopTrigger" and "BottomTrigger" at creation so the movement controller tells them apart.
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/physics/collider.h"

namespace kora {

class gx_Ladder : public Component {
  public:
    static constexpr std::string_view TopColName = "TopTrigger";
    static constexpr std::string_view BottomColName = "BottomTrigger";
    // Seconds after leaving at the top or jumping off before the ladder takes the body again.
    static constexpr float kReuseDelay = 1.5f;

    std::vector<Ref<Transform>> Points;  // 0 bottom, 1 middle, 2 top
    Ref<Collider> TopCollider;
    Ref<Collider> BottomCollider;
    int CurrentPoint = 0;
    float LastTime = -1000.0f;

    bool HasPending() const { return hasPending_; }
    void SetHasPending(bool pending) { hasPending_ = pending; }
    Transform* InsertionPoint() const { return insertionPoint_.get(); }
    void SetInsertionPoint(Transform* t) { insertionPoint_ = t; }

    void SetToTop();
    void ToMiddle();
    void ToBottom();
    void JumpOut();
    // World position of Points[CurrentPoint] (the ladder's own position without points).
    Vector3 GetCurrent() const;
    bool CanUse() const;

    void Awake() override;

  private:
    bool hasPending_ = false;
    Ref<Transform> insertionPoint_;
};

}  // namespace kora
