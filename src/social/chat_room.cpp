/*
 * Carries the match's text chat from key press or touch button to fading line. Whether the input
 * is open lives in the shared game data's isChating flag: SetChat without arguments flips it, and
 * the overload with a line refuses to send unless it is set. A sent line travels as the Chat RPC,
 * which filters and formats it before AddLine stores it, Refresh rebuilds the label and a named
 * timer starts the fade. Key polling waits until Start has run.
 */
#include "social/chat_room.h"

#include <span>
#include <vector>

#include "core/game_data.h"
#include "core/game_texts.h"
#include "core/player_properties.h"
#include "core/rpc_sender.h"
#include "match/ui_references.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/string_format.h"
#include "platform/media/input.h"
#include "platform/net/net_view.h"
#include "platform/net/network_client.h"
#include "platform/net/rpc_registry.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_method_registry.h"
#include "player/touch_helper.h"

namespace kora {

KORA_COMPONENT(gx_ChatRoom) {
    d.Field("AllKey", &gx_ChatRoom::AllKey);
    d.Field("TeamKey", &gx_ChatRoom::TeamKey);
    d.Field("MaxMsn", &gx_ChatRoom::MaxMsn);
    d.Field("InputUI", &gx_ChatRoom::InputUI);
    d.Field("ChatText", &gx_ChatRoom::ChatText);
}
// The sending code calls this method by the string "Chat", so a rename here has to be made there
// too.
KORA_RPC(gx_ChatRoom, Chat);

namespace {

// UI bindings of the overloaded SetChat: the input's submit hands over the typed line, a button toggles the
// input.
struct ChatUiMethods {
    ChatUiMethods() {
        // Both overloads share one UI name, so the kind of the argument picks between them: a
        // string is a submitted line, anything else toggles the input.
        UiMethodRegistry::Instance().Add("SetChat", [](Component& c, const UiArgument& a) {
            auto* chat = dynamic_cast<gx_ChatRoom*>(&c);
            if (chat == nullptr) return UiCallResult::NotThisType;
            if (a.kind == UiArgument::Kind::String) {
                chat->SetChat(std::string(a.stringValue));
            } else {
                chat->SetChat();
            }
            return UiCallResult::Called;
        });
    }
};
// Exists only for its constructor, which adds the binding during static initialisation; nothing
// reads the object afterwards.
[[maybe_unused]] const ChatUiMethods kChatUiMethods;

net::NetworkClient& Client() {
    return net::NetworkClient::Get();
}

// Invoke and CancelInvoke have to use the same name, or a new line could not stop the fade that is
// already pending.
constexpr std::string_view kHide = "HideChat";

}  // namespace

void gx_ChatRoom::Awake() {
    gx_ManagedBehaviour::Awake();
    if (InputUI.get() == nullptr)
        if (gx_UIReferences* hud = gx_UIReferences::Instance()) InputUI = hud->ChatInputField;
    // Looked up after the HUD fallback, so the field is found whether InputUI was set beforehand
    // or taken from the HUD.
    if (GameObject* ui = InputUI.get())
        m_InputField = Ref<InputField>(ui->GetComponentInChildren<InputField>(true));
    // SetChat toggles this shared flag, so a value left set would make the first key press act as
    // a close.
    if (gx_GameData* data = gx_GameData::Instance()) data->isChating = false;
    Invoke(kHide, 5, [this] { HideChat(); });
}

void gx_ChatRoom::Start() {
    AddLine(std::string(gx_GameTexts::OpenChatStart));
    Refresh();
    ready_ = true;
}

void gx_ChatRoom::OnEnable() {
    gx_ManagedBehaviour::OnEnable();
    // Registered with this object as owner because the lambda captures it; OnDisable removes it by
    // the same owner.
    gx_TouchHelper::OnChatButton().Add(this, [this] { SetChat(); });
    Client().AddCallbackTarget(this);
}

void gx_ChatRoom::OnDisable() {
    gx_ManagedBehaviour::OnDisable();
    gx_TouchHelper::OnChatButton().RemoveOwner(this);
    Client().RemoveCallbackTarget(this);
}

void gx_ChatRoom::SetChat() {
    gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr) return;
    // The flag flips first and everything below follows its new value, so the panel is shown
    // before its field takes the focus.
    data->isChating = !data->isChating;
    InputField* field = m_InputField.get();
    if (field != nullptr) field->SetTextWithoutNotify("");
    if (GameObject* ui = InputUI.get()) ui->SetActive(data->isChating);
    if (field == nullptr) return;
    if (data->isChating)
        field->ActivateInputField();
    else if (field->isFocused())
        field->DeactivateInputField();
}

// Sets the audience, then toggles, so it opens only when the chat is closed; OnUpdate checks that
// before calling.
void gx_ChatRoom::Open(MessageTarget target) {
    messageTarget = target;
    SetChat();
}

// An empty line, or one typed outside a room, is dropped but still closes the input. The isChating
// test matters because the closing call is a toggle: a submit arriving while closed would open the
// input.
void gx_ChatRoom::SetChat(std::string txt) {
    const gx_GameData* data = gx_GameData::Instance();
    if (data == nullptr || !data->isChating) return;
    net::NetView* view = networkView();
    if (Client().InRoom() && view != nullptr && !txt.empty()) {
        const int32_t target = static_cast<int32_t>(messageTarget);
        if (messageTarget == MessageTarget::All) {
            view->RPC("Chat", net::RpcTarget::All, txt, target);
        } else {
            // A team line travels to the sender's team only, in one call to its actors.
            const Team mine = PlayerProperties::GetPlayerTeam(Client().LocalPlayer());
            std::vector<net::Player> team;
            for (const net::Player& p : Client().PlayerList())
                if (PlayerProperties::GetPlayerTeam(p) == mine) team.push_back(p);
            view->RPC("Chat", std::span<const net::Player>(team), txt, target);
        }
    }
    SetChat();
}

// The audience arrives as a plain number from another client, so it is checked before the cast to
// the enum.
void gx_ChatRoom::Chat(std::string newLine, int mt, const net::MessageInfo& info) {
    if (mt != static_cast<int>(MessageTarget::All) && mt != static_cast<int>(MessageTarget::Team)) {
        RpcSender::Refuse(info, "Chat", "no such audience");
        return;
    }
    const auto target = static_cast<MessageTarget>(mt);
    // The receiver compares teams again as it sees them now, so a line from someone it holds to be
    // on another team is not shown.
    if (target == MessageTarget::Team && PlayerProperties::GetPlayerTeam(info.Sender) !=
                                             PlayerProperties::GetPlayerTeam(Client().LocalPlayer()))
        return;
    std::string sender = "anonymous";
    // With actor number 3 and no nickname the sender reads "Player 3"; without a positive actor
    // number it stays "anonymous".
    if (info.Sender.ActorNumber() > 0)
        sender = info.Sender.NickName().empty() ? Format("Player {0}", info.Sender.ActorNumber())
                                                : info.Sender.NickName();
    // Ann writing hi to everybody gives "[ALL] [Ann]:hi". Name and text are escaped so that markup
    // typed by a player does not format the label.
    const std::string line = Format("[{0}] [{1}]:{2}", target == MessageTarget::All ? "ALL" : "TEAM",
                                    RichText::Escape(sender), RichText::Escape(newLine));
    Debug::Log("Chat: " + line);
    AddLine(line);
    Refresh();
    // Restarts the countdown: a line arriving 4 s after the previous one still gets its own 5 s.
    CancelInvoke(kHide);
    if (Text* text = ChatText.get()) text->CrossFadeAlpha(1, 0.3f, true);
    Invoke(kHide, 5, [this] { HideChat(); });
}

void gx_ChatRoom::AddLine(const std::string& newLine) {
    messages.push_back(newLine);
    // With MaxMsn at 7 the eighth line pushes out the oldest. The empty test ends the loop if
    // MaxMsn is negative.
    while (static_cast<int>(messages.size()) > MaxMsn && !messages.empty())
        messages.erase(messages.begin());
}

void gx_ChatRoom::Refresh() {
    Text* text = ChatText.get();
    if (text == nullptr) return;
    text->text.clear();
    for (const std::string& m : messages) {
        text->text += m;
        text->text += '\n';
    }
}

void gx_ChatRoom::HideChat() {
    if (Text* text = ChatText.get()) text->CrossFadeAlpha(0, 2, true);
}

void gx_ChatRoom::OnMasterClientSwitched(net::Player newMasterClient) {
    // A local line: every client hears of the switch from the service itself.
    AddLine("We have a new masterclient: " + RichText::Escape(newMasterClient.NickName()));
    Refresh();
}

void gx_ChatRoom::OnUpdate() {
    const gx_GameData* data = gx_GameData::Instance();
    if (!ready_ || data == nullptr) return;
    // While the input is open the letter keys belong to the typed text, so the opening keys are
    // read only when it is closed.
    if (!data->isChating) {
        if (Input::GetKeyDown(AllKey))
            Open(MessageTarget::All);
        else if (Input::GetKeyDown(TeamKey))
            Open(MessageTarget::Team);
        return;
    }
    // The focused input submits its own line on the return key; an unfocused one just closes.
    const InputField* field = m_InputField.get();
    if ((Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) &&
        (field == nullptr || !field->isFocused()))
        SetChat();
}

}  // namespace kora
