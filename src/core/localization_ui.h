#pragma once
// Marker on a scene label naming its localisation keys. Nothing reads these fields yet: labels keep the text
// authored in the scene; the data is kept so a later translation layer can use it without touching scenes.

#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace kora {

class gx_LocalizationUI : public Component {
  public:
    enum class UIType : int32_t { Text = 0, DropDown = 1 };

    std::string StringID;
    std::vector<std::string> StringIDs;
    std::string ExtraString;
    UIType m_UIType = UIType::Text;
    int StringCase = 0;
    bool Plural = false;
    bool Extra = false;
    bool ManuallyAssignId = false;
    int _arrayID = 0;
};

}  // namespace kora
