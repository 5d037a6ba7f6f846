#pragma once
// The on-screen controls' hub: button taps become this runtime's touch events, the look finger is chosen
// here, and the fingers that began on an ignore-zone are remembered so they never steer the look. Lives on
// a child of the controls canvas, which it shows once the local player spawns.
#include <span>
#include <vector>

#include "core/multicast_event.h"
#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/media/touch.h"
#include "platform/ui/canvas.h"

namespace kora {

class gx_TouchHelper : public Component {
  public:
    using TouchEvent = MulticastEvent<>;
    using TransmitEvent = MulticastEvent<bool>;

    // This runtime's touch events; listeners subscribe while enabled.
    static TouchEvent& OnFireClick();
    static TouchEvent& OnReload();
    static TouchEvent& OnCrouch();
    static TouchEvent& OnJump();
    static TouchEvent& OnKit();
    static TouchEvent& OnPause();
    static TouchEvent& OnChatButton();  // the chat button: the in-room chat opens or closes its input
    static TransmitEvent& OnTransmit();
    // The look finger (-1: none) and the scratch list of current finger ids, per runtime.
    static int& m_Touch();
    static std::vector<int>& m_Touches();

    static gx_TouchHelper* Instance();

    bool FireDown = false;
    bool isAim = false;
    std::vector<int> ActiveIgnoreTouches;
    Ref<Canvas> m_Canvas;
    Ref<GameObject> PushToTalkButton;

    // Bound to the on-screen buttons.
    void OnFireClicked();
    void OnReloadClicked();
    void OnCrouchClicked();
    void OnJumpClicked();
    void OnKitClicked();
    void OnPauseClick();
    void OnPushToTalkChange(bool active);
    void EnableMicro(bool yes);
    void OnChat();
    void SetAim();
    // Bound to the fire button's press and release.
    void SetFireDown(bool down);

    // The finger that steers the look this frame, or -1.
    static int GetUsableTouch();
    // The finger ids of `touches`, in the scratch list (valid until the next call).
    static std::vector<int>& GetValuesFromTouches(std::span<const Touch> touches);
    static Quaternion ClampRotationAroundXAxis(Quaternion q, float min, float max);

    void Awake() override;
    void OnDestroy() override;

  private:
    void OnLocalPlayerSpawn();
};

}  // namespace kora
