/*
 * Carries a transform from its owner to the other clients. On the owner OnSerializeView writes
 * position, a measured velocity and rotation; elsewhere it reads them into the two smoothers,
 * stamped with the sender's server time. Update then moves the transform a step each frame,
 * passing its present pose back into the smoothers. Awake has to run first, because it finds the
 * NetView and configures both smoothers.
 */
#include "platform/net/transform_view.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"

namespace kora::net {

KORA_COMPONENT(TransformView) {
    d.Field("syncPosition", &TransformView::syncPosition);
    d.Field("syncRotation", &TransformView::syncRotation);
    d.Field("positionMode", &TransformView::positionMode);
    d.Field("rotationMode", &TransformView::rotationMode);
    d.Field("fixedSpeed", &TransformView::fixedSpeed);
    d.Field("lerpSpeed", &TransformView::lerpSpeed);
    d.Field("rotationSpeed", &TransformView::rotationSpeed);
    d.Field("extrapolate", &TransformView::extrapolate);
    d.Field("teleportDistance", &TransformView::teleportDistance);
}

// Shared by both smoothers: speed is units per second for position and degrees per second for
// rotation. maxExtrapolation keeps its default from SmootherSettings.
SmootherSettings TransformView::Settings(int mode, float speed) const {
    SmootherSettings s;
    s.mode = static_cast<SmoothingMode>(mode);
    s.fixedSpeed = speed;
    s.lerpSpeed = lerpSpeed;
    s.extrapolate = extrapolate;
    s.teleportDistance = teleportDistance;
    return s;
}

void TransformView::Awake() {
    view_ = gameObject().GetComponent<NetView>();
    // The smoothers copy their settings here, so later changes to the mode and speed fields do not
    // reach them. syncPosition and syncRotation are read on every use and take effect at once.
    position_ = PositionSmoother(Settings(positionMode, fixedSpeed));
    rotation_ = RotationSmoother(Settings(rotationMode, rotationSpeed));
}

void TransformView::Update() {
    NetView* view = view_.get();
    // The owner's transform is the source of the samples, so smoothing must not touch it.
    if (!view || view->IsMine()) return;
    if (syncPosition && position_.HasSample())
        transform().SetPosition(
            position_.Update(transform().position(), Time::deltaTime(), NetworkClient::Get().Time()));
    if (syncRotation && rotation_.HasSample())
        transform().SetRotation(rotation_.Update(transform().rotation(), Time::deltaTime()));
}

void TransformView::OnSerializeView(NetStream& stream, const MessageInfo& info) {
    if (stream.IsWriting()) {
        const Vector3 p = transform().position();
        Vector3 velocity;
        // The velocity stays zero on the first write, when lastWrittenTime_ is still -1, and when
        // the time has not advanced. Moving 0.5 units in 0.1 s gives 5 units per second.
        if (lastWrittenTime_ >= 0.0 && info.SentServerTime > lastWrittenTime_)
            velocity =
                (p - lastWritten_) * static_cast<float>(1.0 / (info.SentServerTime - lastWrittenTime_));
        lastWritten_ = p;
        lastWrittenTime_ = info.SentServerTime;
        if (syncPosition) {
            stream.SendNext(p);
            stream.SendNext(velocity);
        }
        if (syncRotation) stream.SendNext(transform().rotation());
        return;
    }
    Vector3 p, velocity;
    Quaternion q;
    // Reads must follow the order of the writes above: position, velocity, rotation. Both ends
    // therefore need the same sync flags. A sample is passed on only once both of its parts have
    // been read.
    if (syncPosition && stream.ReceiveNext(p) && stream.ReceiveNext(velocity))
        position_.OnSample(p, info.SentServerTime, velocity);
    if (syncRotation && stream.ReceiveNext(q)) rotation_.OnSample(q, info.SentServerTime);
}

}  // namespace kora::net
