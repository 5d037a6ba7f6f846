/*
 * Turns on-screen button calls into events and picks the finger that steers the look. The events,
 * the current look finger and the scratch id list live in one per-runtime service, so they outlast
 * any single helper, while the aim and fire flags and the ignore list belong to the helper
 * instance. Button methods raise the shared events; GetUsableTouch combines the current touches
 * with the instance's ignore list and remembers its choice between calls.
 */
#include "player/touch_helper.h"

#include <algorithm>
#include <cmath>

#include "core/event_handler.h"
#include "match/match_instance.h"
#include "match/room_menu.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/media/input.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_TouchHelper) {
    d.Field("m_Canvas", &gx_TouchHelper::m_Canvas);
    d.Field("PushToTalkButton", &gx_TouchHelper::PushToTalkButton);
}
KORA_UI_METHOD(gx_TouchHelper, OnFireClicked);
KORA_UI_METHOD(gx_TouchHelper, OnReloadClicked);
KORA_UI_METHOD(gx_TouchHelper, OnCrouchClicked);
KORA_UI_METHOD(gx_TouchHelper, OnJumpClicked);
KORA_UI_METHOD(gx_TouchHelper, OnKitClicked);
KORA_UI_METHOD(gx_TouchHelper, OnPauseClick);
KORA_UI_METHOD(gx_TouchHelper, OnPushToTalkChange);
KORA_UI_METHOD(gx_TouchHelper, EnableMicro);
KORA_UI_METHOD(gx_TouchHelper, OnChat);
KORA_UI_METHOD(gx_TouchHelper, SetAim);
KORA_UI_METHOD(gx_TouchHelper, SetFireDown);

namespace {

// The static side of the touch hub, one per runtime so that several clients in a process stay apart.
struct TouchHelperShared {
    gx_TouchHelper::TouchEvent fireClick, reload, crouch, jump, kit, pause, chat;
    gx_TouchHelper::TransmitEvent transmit;
    int touch = -1;
    std::vector<int> touches;
};

TouchHelperShared& Shared() {
    return Runtime::Get().Service<TouchHelperShared>();
}

// A tap that nobody listens for is dropped silently.
void Raise(gx_TouchHelper::TouchEvent& e) {
    if (!e.empty()) e.Raise();
}

}  // namespace

gx_TouchHelper::TouchEvent& gx_TouchHelper::OnFireClick() {
    return Shared().fireClick;
}
gx_TouchHelper::TouchEvent& gx_TouchHelper::OnReload() {
    return Shared().reload;
}
gx_TouchHelper::TouchEvent& gx_TouchHelper::OnCrouch() {
    return Shared().crouch;
}
gx_TouchHelper::TouchEvent& gx_TouchHelper::OnJump() {
    return Shared().jump;
}
gx_TouchHelper::TouchEvent& gx_TouchHelper::OnKit() {
    return Shared().kit;
}
gx_TouchHelper::TouchEvent& gx_TouchHelper::OnChatButton() {
    return Shared().chat;
}
gx_TouchHelper::TouchEvent& gx_TouchHelper::OnPause() {
    return Shared().pause;
}
gx_TouchHelper::TransmitEvent& gx_TouchHelper::OnTransmit() {
    return Shared().transmit;
}
int& gx_TouchHelper::m_Touch() {
    return Shared().touch;
}
std::vector<int>& gx_TouchHelper::m_Touches() {
    return Shared().touches;
}

gx_TouchHelper* gx_TouchHelper::Instance() {
    return FindMatchInstance<gx_TouchHelper>();
}

void gx_TouchHelper::Awake() {
    // A canvas set by the designer wins; otherwise the nearest one among the parents is used.
    if (!m_Canvas) m_Canvas = GetComponentInParent<Canvas>();
    // The controls show only once a local player is in the match.
    if (Canvas* canvas = m_Canvas.get()) canvas->SetEnabled(false);
    gx_EventHandler::OnLocalPlayerSpawn().Add(this, [this] { OnLocalPlayerSpawn(); });
}

void gx_TouchHelper::OnDestroy() {
    // The spawn listener captures this, so it must be gone before the object is.
    gx_EventHandler::RemoveOwner(this);
}

void gx_TouchHelper::OnLocalPlayerSpawn() {
    // Nothing in this class hides the canvas again, so it stays on between later spawns.
    if (Canvas* canvas = m_Canvas.get()) canvas->SetEnabled(true);
}

void gx_TouchHelper::OnFireClicked() {
    Raise(OnFireClick());
}
void gx_TouchHelper::OnReloadClicked() {
    Raise(OnReload());
}
void gx_TouchHelper::OnCrouchClicked() {
    Raise(OnCrouch());
}
void gx_TouchHelper::OnJumpClicked() {
    Raise(OnJump());
}
void gx_TouchHelper::OnKitClicked() {
    Raise(OnKit());
}
void gx_TouchHelper::OnPauseClick() {
    Raise(OnPause());
    // The room menu sits in the match library below this one, so the button reaches it directly.
    if (gx_RoomMenu* menu = gx_RoomMenu::Instance()) menu->TogglePause();
}

void gx_TouchHelper::OnPushToTalkChange(bool active) {
    // Only shows or hides the button; the talking itself is signalled by EnableMicro.
    if (GameObject* button = PushToTalkButton.get()) button->SetActive(active);
}

void gx_TouchHelper::EnableMicro(bool yes) {
    if (!OnTransmit().empty()) OnTransmit().Raise(yes);
}

void gx_TouchHelper::OnChat() {
    if (OnChatButton().empty()) {
        Debug::LogWarning("The in-room chat is not available.");
        return;
    }
    OnChatButton().Raise();
}

void gx_TouchHelper::SetAim() {
    // Each tap flips the aim, unlike FireDown, which follows press and release.
    isAim = !isAim;
}

void gx_TouchHelper::SetFireDown(bool down) {
    FireDown = down;
}

// Refills one shared list, so a caller that needs the ids beyond the next call must copy them.
std::vector<int>& gx_TouchHelper::GetValuesFromTouches(std::span<const Touch> touches) {
    std::vector<int>& ids = m_Touches();
    ids.clear();
    for (const Touch& t : touches)
        ids.push_back(t.fingerId);
    return ids;
}

// Keeps the same finger for as long as it stays down and is not ignored, so a second finger cannot
// take over the look. With fingers 0 and 1 down and 0 ignored the result is 1; if finger 2 then
// joins, it stays 1, and once 1 lifts it becomes 2.
int gx_TouchHelper::GetUsableTouch() {
    int& current = m_Touch();
    if (Input::touchCount() == 0) {
        // Forgetting the finger here stops the next touch from being treated as a continuation of
        // the old one.
        current = -1;
        return -1;
    }
    std::vector<int>& ids = GetValuesFromTouches(Input::touches());
    if (gx_TouchHelper* helper = Instance()) {
        // Filters the shared scratch list in place; without a helper instance no finger is
        // ignored.
        std::erase_if(ids, [helper](int id) {
            const auto& ignore = helper->ActiveIgnoreTouches;
            return std::find(ignore.begin(), ignore.end(), id) != ignore.end();
        });
    }
    if (ids.empty())
        current = -1;
    else if (std::find(ids.begin(), ids.end(), current) == ids.end())
        current = ids.front();
    return current;
}

// Dividing by w turns x into the tangent of half the pitch, which can be clamped in degrees. For a
// pure pitch of 100 with max 90, x becomes about 1.19, the angle 100 is cut to 90 and x is rebuilt
// as tan(45) = 1. Normalizing then restores unit length, giving x and w of about 0.707.
Quaternion gx_TouchHelper::ClampRotationAroundXAxis(Quaternion q, float min, float max) {
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    float angleX = 2.0f * Mathf::Rad2Deg * std::atan(q.x);
    angleX = Mathf::Clamp(angleX, min, max);
    q.x = std::tan(0.5f * Mathf::Deg2Rad * angleX);
    return q.normalized();
}

}  // namespace kora
