#pragma once
// A weapon button of the customizer: shows the preview of its weapon.
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"

namespace kora {

class Button;
class Text;

class gx_CustomizerInfoButton : public Component {
  public:
    Ref<Text> NameText;
    Ref<Button> m_Button;  // the button's own when not set
    std::string UniqueName;

    void Init(std::string_view weaponName);
    // Bound to the button.
    void OnSelect();

    void Awake() override;
};

}  // namespace kora
