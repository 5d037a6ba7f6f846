#pragma once
// On a marked object: registers it with the compass strip (at start, or when something first enters its
// trigger volume), shows or hides its icon as the object is enabled or disabled, removes it when destroyed.

#include <string>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace kora {

class gx_CompassMark : public Component {
  public:
    enum class ActivationType { AtStart = 0, OnEnter = 1 };

    ActivationType m_ActivationType = ActivationType::AtStart;
    std::string Icon;
    Color IconColor = Color::white;
    bool MarkSet = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    void Register();
};

}  // namespace kora
