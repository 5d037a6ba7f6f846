#pragma once
// One entry of the customizer's attachment or camouflage list. It fades in after its delay; pressing it puts
// its attachment (or camouflage) on the preview and makes the other entries pressable again.
#include <string>
#include <string_view>

#include "loadout/customizer_data.h"
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"

namespace kora {

class Button;
class CanvasGroup;
class Image;
class Text;

class gx_AttachmentInfoButton : public Component {
  public:
    Ref<Text> NameText;
    Ref<Image> Preview;      // the camouflage's picture; absent on attachment entries
    Ref<CanvasGroup> Alpha;  // the entry's own when not set
    Ref<Button> m_Button;    // the entry's own when not set
    float FadeDuration = 0.25f;

    int ID = 0;
    gx_AttachType Type = gx_AttachType::Suppressers;
    bool isCamo = false;

    void Init(std::string_view label, int id, gx_AttachType type, float delay, bool selected);
    void InitCamo(std::string_view label, std::string_view picture, int id, float delay, bool selected);
    // Bound to the entry's button.
    void OnSelect();

    void Awake() override;

  private:
    void Show(std::string_view label, float delay, bool selected);
    Sequence FadeIn(float delay);
};

}  // namespace kora
