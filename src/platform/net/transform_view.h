#pragma once
// Streams its object's position and rotation from the owner and smooths them on the other clients.

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/net/observed.h"
#include "platform/net/smoother.h"

namespace kora::net {

class NetView;

class TransformView : public Component, public IObserved {
  public:
    bool syncPosition = true;
    bool syncRotation = true;
    int positionMode = static_cast<int>(SmoothingMode::EstimatedSpeed);  // a SmoothingMode
    int rotationMode = static_cast<int>(SmoothingMode::Lerp);
    float fixedSpeed = 5.0f;
    float lerpSpeed = 10.0f;
    float rotationSpeed = 360.0f;  // degrees per second, for FixedSpeed rotation
    bool extrapolate = false;
    float teleportDistance = 5.0f;

    void Awake() override;
    void Update() override;
    void OnSerializeView(NetStream& stream, const MessageInfo& info) override;

    const PositionSmoother& positionSmoother() const { return position_; }

  private:
    SmootherSettings Settings(int mode, float speed) const;

    Ref<NetView> view_;
    PositionSmoother position_;
    RotationSmoother rotation_;
    Vector3 lastWritten_;
    double lastWrittenTime_ = -1.0;
};

}  // namespace kora::net
