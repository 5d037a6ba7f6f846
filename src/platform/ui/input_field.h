#pragma once
// A one-line text entry. A click focuses it; typed characters pass the content filter and the character
// limit; Submit (the return key) raises onSubmit and onEndEdit and drops the focus. The shown text goes to
// the text component escaped, so what a player types is never read as rich text.

#include <string>
#include <string_view>

#include "platform/engine/ref.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace kora {

class InputField : public Selectable, public PointerClickHandler {
  public:
    enum class ContentType {
        Standard = 0,
        IntegerNumber = 1,
        DecimalNumber = 2,
        Alphanumeric = 3,
        Password = 4
    };

    std::string text;
    int characterLimit = 0;  // in characters; 0: none
    ContentType contentType = ContentType::Standard;
    Ref<Text> textComponent;
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;
    UIEvent<std::string> onSubmit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Drops the focus and raises onEndEdit.
    void DeactivateInputField();

    // Replaces the text (filtered and cut to the limit); notifies when it changed.
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);
    // Typing while focused: appends what the filter and the limit let through. Returns the characters taken.
    int Type(std::string_view typed);
    void Backspace();
    void Submit();

    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;
    void OnDisable() override;

  private:
    bool Accepts(char c, const std::string& current) const;
    std::string Filtered(std::string_view value) const;
    void ShowText();
    bool focused_ = false;
};

}  // namespace kora
