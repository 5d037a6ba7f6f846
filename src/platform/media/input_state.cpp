/*
 * Queues raw events and turns them into per-frame state. Injection calls append to pending_;
 * BeginFrame clears last frame's marks and deltas, ages the touches, replays the queue through
 * Apply, and updates the axes last, because they read the keys and deltas just applied. Apply can
 * refuse a touch event, which goes round again through carried_. Axis settings and overrides skip
 * the queue, but the stored axis values change only in BeginFrame.
 */
#include "platform/media/input_state.h"

#include <algorithm>

namespace kora {
namespace {

AxisSettings KeyAxis(const char* name, KeyCode pos, KeyCode neg, KeyCode altPos, KeyCode altNeg) {
    AxisSettings a;
    a.name = name;
    a.positive = pos;
    a.negative = neg;
    a.altPositive = altPos;
    a.altNegative = altNeg;
    return a;
}

// At sensitivity 0.1 a 20-pixel move reads 2.0. The zero dead zone lets the smallest motion
// through GetAxis; gravity and snap play no part for these sources.
AxisSettings PointerAxis(const char* name, AxisSettings::Source source) {
    AxisSettings a;
    a.name = name;
    a.source = source;
    a.sensitivity = 0.1f;
    a.gravity = 0;
    a.dead = 0;
    a.snap = false;
    return a;
}

}  // namespace

InputState::InputState() {
    axes_.reserve(8);
    ConfigureAxis(KeyAxis("Horizontal", KeyCode::D, KeyCode::A, KeyCode::RightArrow, KeyCode::LeftArrow));
    ConfigureAxis(KeyAxis("Vertical", KeyCode::W, KeyCode::S, KeyCode::UpArrow, KeyCode::DownArrow));
    ConfigureAxis(PointerAxis("Mouse X", AxisSettings::Source::PointerX));
    ConfigureAxis(PointerAxis("Mouse Y", AxisSettings::Source::PointerY));
    ConfigureAxis(PointerAxis("Mouse ScrollWheel", AxisSettings::Source::ScrollWheel));
    pending_.reserve(64);
    carried_.reserve(16);
}

void InputState::KeyDown(KeyCode key) {
    pending_.push_back({EventKind::KeyDown, static_cast<int>(key), {}});
}
void InputState::KeyUp(KeyCode key) {
    pending_.push_back({EventKind::KeyUp, static_cast<int>(key), {}});
}
void InputState::TouchBegin(int fingerId, Vector2 position) {
    pending_.push_back({EventKind::TouchBegin, fingerId, position});
}
void InputState::TouchMove(int fingerId, Vector2 position) {
    pending_.push_back({EventKind::TouchMove, fingerId, position});
}
void InputState::TouchEnd(int fingerId) {
    pending_.push_back({EventKind::TouchEnd, fingerId, {}});
}
void InputState::TouchCancel(int fingerId) {
    pending_.push_back({EventKind::TouchCancel, fingerId, {}});
}
void InputState::PointerMove(Vector2 position) {
    pending_.push_back({EventKind::PointerMove, 0, position});
}
void InputState::PointerButtonDown(int button) {
    pending_.push_back({EventKind::ButtonDown, button, {}});
}
void InputState::PointerButtonUp(int button) {
    pending_.push_back({EventKind::ButtonUp, button, {}});
}
void InputState::Scroll(Vector2 delta) {
    pending_.push_back({EventKind::Scroll, 0, delta});
}

void InputState::SetAxisOverride(std::string_view axis, float value) {
    if (Axis* a = FindAxis(axis)) a->override = value;
}

// The value is not reset here, so a key axis moves on from where it stands at its own speed.
void InputState::ClearAxisOverride(std::string_view axis) {
    if (Axis* a = FindAxis(axis)) a->override.reset();
}

// Touches must age before the queue is replayed, or the Moved phase and the deltas that Apply sets
// would be overwritten with Stationary and zero.
void InputState::BeginFrame(double now, float dt) {
    // Only the held bit survives into a new frame: flags 3 (held and down) becomes 1, and 4 (up)
    // becomes 0.
    for (uint8_t& k : keys_)
        k &= kHeld;
    for (uint8_t& b : buttons_)
        b &= kHeld;
    anyDown_ = false;
    pointerDelta_ = {};
    scroll_ = {};

    // Drop the fingers that ended last frame, keep order; a finger that began and ended between the same
    // two frames reports its end now, one frame after its start.
    int kept = 0;
    for (int i = 0; i < touchCount_; ++i) {
        size_t index = static_cast<size_t>(i);
        Touch t = touches_[index];
        // The finger still says Began here; giving it its end phase keeps it for this frame, and
        // the next pass drops it.
        if (hasDeferredEnd_[index]) {
            t.phase = deferredEnd_[index];
        } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            continue;
        } else {
            t.phase = TouchPhase::Stationary;
        }
        t.deltaPosition = {};
        t.deltaTime = dt;
        touches_[static_cast<size_t>(kept)] = t;
        // The touch now carries the end phase itself. If it moved down a slot, its old slot can
        // keep a set flag, which TouchBegin clears on reuse; otherwise the new finger would count
        // as lifted.
        hasDeferredEnd_[static_cast<size_t>(kept)] = false;
        ++kept;
    }
    touchCount_ = kept;

    carried_.clear();
    for (const Event& e : pending_) {
        // Once one event of a finger waits, its later events wait behind it to keep their order.
        bool blocked = std::any_of(carried_.begin(), carried_.end(), [&](const Event& c) {
            // The id field also holds key codes and buttons, so the kind test stops a waiting
            // finger 1 from holding back button 1. It relies on the four touch kinds standing
            // together in EventKind.
            return c.id == e.id && c.kind >= EventKind::TouchBegin && c.kind <= EventKind::TouchCancel &&
                   e.kind >= EventKind::TouchBegin && e.kind <= EventKind::TouchCancel;
        });
        if (blocked || !Apply(e, now)) carried_.push_back(e);
    }
    // Waiting events become the head of the next queue, ahead of anything injected later; swapping
    // also lets both vectors keep their storage.
    pending_.swap(carried_);
    carried_.clear();
    UpdateAxes(dt);
}

// A repeated down event for a held key changes nothing, so heldCount_ counts each key or button
// once.
void InputState::Press(uint8_t& flags) {
    if (flags & kHeld) return;
    flags |= kHeld | kDown;
    ++heldCount_;
    anyDown_ = true;
}

// Ignoring a release without a press keeps heldCount_ from going below zero. The down mark stays,
// so press and release in one frame leave 2 + 4 = 6: down and up, not held.
void InputState::Release(uint8_t& flags) {
    if (!(flags & kHeld)) return;
    flags = static_cast<uint8_t>((flags & ~kHeld) | kUp);
    --heldCount_;
}

bool InputState::Apply(const Event& e, double now) {
    switch (e.kind) {
        case EventKind::KeyDown:
        case EventKind::KeyUp: {
            // Injection does no range check, so it happens here. Returning true uses the event up:
            // a code outside the table is dropped, not retried.
            if (e.id <= 0 || e.id >= kKeyCodeCount) return true;
            uint8_t& flags = keys_[static_cast<size_t>(e.id)];
            e.kind == EventKind::KeyDown ? Press(flags) : Release(flags);
            return true;
        }
        case EventKind::ButtonDown:
        case EventKind::ButtonUp: {
            if (e.id < 0 || e.id >= kPointerButtons) return true;
            uint8_t& flags = buttons_[static_cast<size_t>(e.id)];
            e.kind == EventKind::ButtonDown ? Press(flags) : Release(flags);
            return true;
        }
        case EventKind::PointerMove:
            // Several moves add up to the net motion: from x 100 to 110 and then 105 gives 10 - 5
            // = 5.
            pointerDelta_ += e.value - pointer_;
            pointer_ = e.value;
            return true;
        case EventKind::Scroll:
            scroll_ += e.value;
            return true;
        case EventKind::TouchBegin: {
            if (e.id < 0) return true;
            if (Touch* t = FindTouchMutable(e.id)) {
                // The same finger again: its previous contact ends first (a device that lost the end event),
                // and the new contact starts next frame so neither phase is lost.
                size_t index = static_cast<size_t>(t - touches_.data());
                if (!Lifted(index)) EndTouch(index, TouchPhase::Canceled, now);
                // Begin, end, begin of one finger in a single queue takes three frames: Began,
                // then the deferred Ended, then Began again.
                return false;
            }
            if (touchCount_ >= kMaxTouches) return true;  // more fingers than devices report: ignored
            // With the default limits, a tap that ended at 1.00 and a new touch at 1.25, 10 pixels
            // away, give a tapCount one higher than that of the earlier tap.
            bool multi = now - lastTapTime_ <= tapInterval &&
                         Vector2::Distance(e.value, lastTapPosition_) <= tapRadius;
            size_t index = static_cast<size_t>(touchCount_++);
            Touch& t = touches_[index];
            hasDeferredEnd_[index] = false;
            t = Touch{};
            t.fingerId = e.id;
            t.position = e.value;
            t.tapCount = multi ? lastTapCount_ + 1 : 1;
            t.phase = TouchPhase::Began;
            anyDown_ = true;
            return true;
        }
        case EventKind::TouchMove: {
            Touch* t = FindTouchMutable(e.id);
            if (t == nullptr || Lifted(static_cast<size_t>(t - touches_.data()))) return true;
            t->deltaPosition += e.value - t->position;
            t->position = e.value;
            // Began outranks Moved, so a finger that lands and moves in one frame still reports
            // its start, at the newer position.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        }
        case EventKind::TouchEnd:
        case EventKind::TouchCancel: {
            Touch* t = FindTouchMutable(e.id);
            if (t == nullptr) return true;
            size_t index = static_cast<size_t>(t - touches_.data());
            if (Lifted(index)) return true;
            EndTouch(index, e.kind == EventKind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled, now);
            return true;
        }
    }
    return true;
}

// A deferred end counts as lifted although the phase still reads Began.
bool InputState::Lifted(size_t index) const {
    TouchPhase p = touches_[index].phase;
    return hasDeferredEnd_[index] || p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

// Only Ended feeds the tap count; a canceled touch leaves the last tap as it was. The tap is
// recorded now even if the phase shows a frame later.
void InputState::EndTouch(size_t index, TouchPhase end, double now) {
    Touch& t = touches_[index];
    if (end == TouchPhase::Ended) {
        lastTapTime_ = now;
        lastTapPosition_ = t.position;
        lastTapCount_ = t.tapCount;
    }
    if (t.phase == TouchPhase::Began) {
        // Keep the start visible for this frame; the end follows next frame.
        hasDeferredEnd_[index] = true;
        deferredEnd_[index] = end;
    } else {
        t.phase = end;
    }
}

Touch* InputState::FindTouchMutable(int fingerId) {
    for (int i = 0; i < touchCount_; ++i) {
        if (touches_[static_cast<size_t>(i)].fingerId == fingerId) return &touches_[static_cast<size_t>(i)];
    }
    return nullptr;
}

// Also finds fingers that ended this frame. The pointer refers to a slot that BeginFrame rewrites,
// so use it within the current frame only.
const Touch* InputState::FindTouch(int fingerId) const {
    for (const Touch& t : touches()) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

void InputState::GetPointerSamples(std::vector<PointerSample>& out) const {
    using Kind = PointerSample::Kind;
    for (const Touch& t : touches()) {
        switch (t.phase) {
            case TouchPhase::Began:
                out.push_back({t.fingerId, Kind::Down, t.position});
                break;
            case TouchPhase::Moved:
                out.push_back({t.fingerId, Kind::Move, t.position});
                break;
            case TouchPhase::Ended:
                out.push_back({t.fingerId, Kind::Up, t.position});
                break;
            case TouchPhase::Canceled:
                out.push_back({t.fingerId, Kind::Cancel, t.position});
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
    bool down = GetPointerButtonDown(0);
    // The Down sample already has the pointer's latest position, so a separate Move in that frame
    // is left out.
    if (pointerDelta_.sqrMagnitude() > 0 && !down) out.push_back({kMousePointerId, Kind::Move, pointer_});
    if (down) out.push_back({kMousePointerId, Kind::Down, pointer_});
    if (GetPointerButtonUp(0)) out.push_back({kMousePointerId, Kind::Up, pointer_});
}

// KeyCode::None reads as not set, so an axis key set to None adds nothing to the target in
// UpdateAxes.
bool InputState::Flag(KeyCode key, uint8_t bit) const {
    int k = static_cast<int>(key);
    if (k <= 0 || k >= kKeyCodeCount) return false;
    return (keys_[static_cast<size_t>(k)] & bit) != 0;
}

bool InputState::GetPointerButton(int button) const {
    return button >= 0 && button < kPointerButtons && (buttons_[static_cast<size_t>(button)] & kHeld);
}
bool InputState::GetPointerButtonDown(int button) const {
    return button >= 0 && button < kPointerButtons && (buttons_[static_cast<size_t>(button)] & kDown);
}
bool InputState::GetPointerButtonUp(int button) const {
    return button >= 0 && button < kPointerButtons && (buttons_[static_cast<size_t>(button)] & kUp);
}

InputState::Axis* InputState::FindAxis(std::string_view name) {
    for (Axis& a : axes_) {
        if (a.settings.name == name) return &a;
    }
    return nullptr;
}

const InputState::Axis* InputState::FindAxis(std::string_view name) const {
    for (const Axis& a : axes_) {
        if (a.settings.name == name) return &a;
    }
    return nullptr;
}

// Replacing changes the settings only; the current value, raw and any override stay. Adding can
// move axes_, which invalidates pointers from FindAxis.
void InputState::ConfigureAxis(AxisSettings settings) {
    if (Axis* a = FindAxis(settings.name)) {
        a->settings = std::move(settings);
        return;
    }
    Axis axis;
    axis.settings = std::move(settings);
    axes_.push_back(std::move(axis));
}

bool InputState::SetAxisSensitivity(std::string_view axis, float sensitivity) {
    Axis* a = FindAxis(axis);
    if (a == nullptr) return false;
    a->settings.sensitivity = sensitivity;
    return true;
}

float InputState::AxisSensitivity(std::string_view axis) const {
    const Axis* a = FindAxis(axis);
    return a ? a->settings.sensitivity : 0.0f;
}

// The dead zone applies at reading time and leaves the stored value alone: with dead 0.2, a value
// of 0.1 reads 0 and 0.3 reads 0.3. Overrides pass through it too.
float InputState::GetAxis(std::string_view axis) const {
    const Axis* a = FindAxis(axis);
    if (a == nullptr) return 0;
    return Mathf::Abs(a->value) < a->settings.dead ? 0.0f : a->value;
}

float InputState::GetAxisRaw(std::string_view axis) const {
    const Axis* a = FindAxis(axis);
    return a ? a->raw : 0.0f;
}

// Key axes glide toward -1, 0 or 1, at sensitivity per second while pressed and gravity per second
// otherwise. Pointer and scroll axes do not use dt, because their delta is already an amount per
// frame.
void InputState::UpdateAxes(float dt) {
    for (Axis& a : axes_) {
        const AxisSettings& s = a.settings;
        if (a.override) {
            a.value = a.raw = *a.override;
            continue;
        }
        float sign = s.invert ? -1.0f : 1.0f;
        switch (s.source) {
            case AxisSettings::Source::Keys: {
                float target = 0;
                // Two keys for one direction add 1 only once; opposite directions cancel to 0, and
                // the axis falls back by gravity.
                if (GetKey(s.positive) || GetKey(s.altPositive)) target += 1;
                if (GetKey(s.negative) || GetKey(s.altNegative)) target -= 1;
                target *= sign;
                a.raw = target;
                if (target != 0) {
                    // Snap drops the old direction at once: from -0.6 with target 1, sensitivity 3
                    // and dt 0.1, the value becomes 0.3 instead of -0.3.
                    if (s.snap && a.value * target < 0) a.value = 0;
                    a.value = Mathf::MoveTowards(a.value, target, s.sensitivity * dt);
                } else {
                    a.value = Mathf::MoveTowards(a.value, 0, s.gravity * dt);
                }
                break;
            }
            case AxisSettings::Source::PointerX:
                a.value = a.raw = pointerDelta_.x * s.sensitivity * sign;
                break;
            case AxisSettings::Source::PointerY:
                a.value = a.raw = pointerDelta_.y * s.sensitivity * sign;
                break;
            case AxisSettings::Source::ScrollWheel:
                a.value = a.raw = scroll_.y * s.sensitivity * sign;
                break;
        }
    }
}

}  // namespace kora
