#pragma once
// The round clock. The master fixes the round's start as a network-time reference in the room property
// "RoomTime"; every client counts down from the shared network clock, closes nothing but its own view, and
// runs the ten-second end-of-round countdown before the next round or the result screen.
#include <string_view>

#include "core/managed_behaviour.h"
#include "platform/net/message_info.h"
#include "platform/ui/text.h"

namespace kora {

class gx_GameManager;
class gx_RoomMenu;
class gx_RoomSettings;
class gx_UIReferences;

class gx_RoundTime : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_RoundTime)
    static constexpr std::string_view StartTimeKey = "RoomTime";
    static gx_RoundTime* Instance();

    RoundStyle m_RoundStyle = RoundStyle::OneMacht;
    int RoundDuration = 0;
    float CurrentTime = 0;
    float m_Reference = 0;
    int m_countdown = 10;
    bool isFinish = false;
    Ref<gx_RoomSettings> RoomSettings;
    Ref<gx_RoomMenu> RoomMenu;
    Ref<gx_GameManager> m_Manager;
    Ref<Text> TimeText;
    Ref<gx_UIReferences> UIReferences;
    bool roomClose = false;
    bool Initialized = false;
    bool Pause = false;

    void Init();
    void GetTime(bool ResetReference);
    // Ends the round on this client (once; later calls only raise the round-end event) and logs
    // "Round ended: <reason>": "time", "kill limit", "captures", "bomb exploded", ...
    void FinishRound(std::string_view reason = "time");
    bool GetTimeServed() const;
    // "{0:00}:{1:00}" of `seconds` rounded up to a whole second.
    static std::string FormatClock(float seconds);

    // Remote call.
    void RpcStartTime(int wait, const net::MessageInfo& info);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;

  private:
    void CountDown();
    void FinishGame();
    void StartTime();
    void PublishReference();
    void OnRoomTimeChanged(const net::ValueTable& changed);

    // Set on a client that is not the master when a new round starts, until the master's new reference
    // arrives or this client becomes master: the old one has expired and must not end the new round.
    bool awaitingReference_ = false;
    int shownSeconds_ = -1;  // the whole second on the label, so it is only rewritten when it changes
};

}  // namespace kora
