/*
 * Plays a kit delivery as one timed sequence and leaves the kit behind. Dispatch stores the order,
 * puts the visual parts in their starting state and starts Deliver. Deliver grows the beacon,
 * lowers the package, pauses, creates the kit and removes the whole delivery object. The visual
 * parts are optional: each is tested before use, so a missing one does not stop the delivery.
 */
#include "weapons/drop_delivery.h"

#include <cmath>

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/engine/string_format.h"
#include "platform/engine/time.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"

namespace kora {

KORA_COMPONENT(gx_DropDelivery) {
    d.Field("PackageHolder", &gx_DropDelivery::PackageHolder);
    d.Field("CircleTransform", &gx_DropDelivery::CircleTransform);
    d.Field("DeliveryEffect", &gx_DropDelivery::DeliveryEffect);
    d.Field("TimeText", &gx_DropDelivery::TimeText);
    d.Field("DropCurve", &gx_DropDelivery::DropCurve);
    d.Field("LineExpandCurve", &gx_DropDelivery::LineExpandCurve);
    d.Field("DropSound", &gx_DropDelivery::DropSound);
    d.Field("lineRender", &gx_DropDelivery::lineRender);
}

void gx_DropDelivery::Dispatch(Vector3 position, float deliveryTime, const TemplateRef& kit,
                               std::string kitName) {
    InstanceTemplate = kit;
    DeliveryTime = deliveryTime;
    kitName_ = std::move(kitName);
    transform().SetPosition(position + Vector3(0, -0.1f, 0));
    // The package is placed from the beacon's final position, so the beacon has to be moved first.
    if (Transform* package = PackageHolder.get())
        package->SetPosition(transform().position() + Vector3(0, kDropHeight, 0));
    if (Transform* circle = CircleTransform.get()) circle->SetLocalScale(Vector3::zero);
    if (lineRender.get() == nullptr) lineRender = Ref<LineRenderer>(GetComponent<LineRenderer>());
    if (LineRenderer* line = lineRender.get()) {
        // The beam's top is point 1, so the line needs at least two points before that index is
        // set.
        if (line->positionCount() < 2) line->SetPositionCount(2);
        line->SetPosition(1, Vector3::zero);
    }
    if (WorldText* text = TimeText.get()) text->gameObject().SetActive(false);
    // Started last, since the sequence works from the values and positions set above.
    StartSequence(Deliver());
}

Sequence gx_DropDelivery::Deliver() {
    for (float d = 0; d < 1;) {
        // Half a unit of progress per second makes 2 s: a 0.1 s frame adds 0.05, so 20 frames fill
        // it. The cap makes the last step evaluate the curve at exactly 1.
        d = std::min(1.0f, d + Time::deltaTime() * 0.5f);
        const float e = LineExpandCurve.Evaluate(d);
        // The reference is resolved again each frame, as the object may vanish while the sequence
        // waits.
        if (Transform* circle = CircleTransform.get()) circle->SetLocalScale(Vector3(3 * e, 3 * e, 3 * e));
        if (LineRenderer* line = lineRender.get()) line->SetPosition(1, Vector3(0, kDropHeight * e, 0));
        co_await NextFrame();
    }
    if (Transform* circle = CircleTransform.get())
        if (auto* animator = circle->gameObject().GetComponent<Animator>()) animator->SetEnabled(true);
    // The start is fixed once. Interpolating from the package's current position would add up the
    // steps and distort DropCurve.
    const Vector3 start =
        PackageHolder.get() != nullptr ? PackageHolder.get()->position() : transform().position();
    if (WorldText* text = TimeText.get()) text->gameObject().SetActive(true);
    int shown = -1;  // the label is rebuilt only when the whole seconds change
    for (float d = 0; d < 1;) {
        // A delivery time of zero or less lands the package in the first step and avoids dividing
        // by zero.
        d = DeliveryTime > 0 ? std::min(1.0f, d + Time::deltaTime() / DeliveryTime) : 1.0f;
        // With the default linear curve and d = 0.5 the package hangs 250 above the beacon.
        if (Transform* package = PackageHolder.get())
            package->SetPosition(Vector3::Lerp(start, transform().position(), DropCurve.Evaluate(d)));
        if (WorldText* text = TimeText.get()) {
            // Whole seconds left, cut down: with 10 s and d = 0.25, 7.5 becomes 7 and the label
            // reads 00:07.
            const int seconds = static_cast<int>(DeliveryTime * (1 - d));
            if (seconds != shown) {
                shown = seconds;
                text->text = Format("{0:00}:{1:00}", 0, seconds);
            }
        }
        co_await NextFrame();
    }
    co_await WaitForSeconds(1.5f);
    const Vector3 at = transform().position();
    if (!DeliveryEffect.empty()) Instantiate(DeliveryEffect, at, Quaternion::identity);
    // Without a kit template the error is logged, and the sound and the clean-up below still run.
    if (InstanceTemplate.empty()) {
        Debug::LogError("No kit instance");
    } else {
        InstantiateOptions options;
        options.setPose = true;
        options.position = at;
        options.rotation = Quaternion::identity;
        const std::string name = kitName_;
        // The name is captured by value and set before the kit's components wake, so they already
        // find the shared name.
        options.beforeAwake = [name](GameObject& go) {
            if (!name.empty()) go.SetName(name);
        };
        if (GameObject* kit = Instantiate(InstanceTemplate.name, options))
            Debug::Log(Format("Dropped kit {0} landed at ({1:0.0}, {2:0.0}, {3:0.0})", kit->name(), at.x,
                              at.y, at.z));
    }
    if (!DropSound.empty()) AudioSource::PlayClipAtPoint(DropSound, at, 1.0f);
    // Comes last because the position, templates and sound used above belong to this object.
    runtime().Destroy(&gameObject());
}

}  // namespace kora
