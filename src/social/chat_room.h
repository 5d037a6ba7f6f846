#pragma once
// The match's text chat: a line goes to the whole room or to the sender's team, the HUD keeps the last few
// and fades them out a while after the last one. T opens the input for everybody, Y for the team; the touch
// chat button opens it too.
#include <string>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/ref.h"
#include "platform/media/key_code.h"
#include "platform/net/callbacks.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace kora {

namespace net {
struct MessageInfo;
}

enum class MessageTarget : int32_t { All = 0, Team = 1 };

class gx_ChatRoom : public gx_ManagedBehaviour, public net::IInRoomCallbacks {
  public:
    GX_MANAGED_TICKS(gx_ChatRoom)

    KeyCode AllKey = KeyCode::T;
    KeyCode TeamKey = KeyCode::Y;
    int MaxMsn = 7;
    std::vector<std::string> messages;
    MessageTarget messageTarget = MessageTarget::All;
    Ref<GameObject> InputUI;
    Ref<InputField> m_InputField;
    Ref<Text> ChatText;  // the HUD's chat lines

    // Opens or closes the input.
    void SetChat();
    // Sends a typed line (the input's submit), then closes the input.
    void SetChat(std::string txt);
    void Chat(std::string newLine, int mt, const net::MessageInfo& info);
    void AddLine(const std::string& newLine);
    void Refresh();
    void HideChat();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // The room's players hear of a new master in the chat.
    void OnMasterClientSwitched(net::Player newMasterClient) override;

  private:
    void Open(MessageTarget target);
    bool ready_ = false;
};

}  // namespace kora
