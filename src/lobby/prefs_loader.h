#pragma once
// A toggle kept in the preference store under "{company}.{product}.{PrefsKey}", for switches that have no
// setting of their own: the toggle shows the stored value when created and stores each change.

#include <string>

#include "platform/engine/component.h"

namespace kora {

class gx_PrefsLoader : public Component {
  public:
    enum class ApplyType { Toogle = 0, Text = 1 };

    std::string PrefsKey;
    ApplyType m_Type = ApplyType::Toogle;
    bool DefaultBool = true;

    void Awake() override;
    void LoadPrefs();
    // Bound to the toggle's value change.
    void Set(bool v);
};

}  // namespace kora
