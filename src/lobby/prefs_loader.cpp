/*
 * Ties a toggle to a stored yes-or-no preference: Awake shows the stored value and Set stores a
 * new one. Both build the key with GetUniqueKey from PrefsKey, so changing PrefsKey or that call
 * on one side only would separate what is shown from what is kept.
 */
#include "lobby/prefs_loader.h"

#include "core/properties_keys.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_method_registry.h"

namespace kora {

KORA_COMPONENT(gx_PrefsLoader) {
    d.Field("PrefsKey", &gx_PrefsLoader::PrefsKey);
    d.Field("m_Type", &gx_PrefsLoader::m_Type);
    d.Field("DefaultBool", &gx_PrefsLoader::DefaultBool);
}
KORA_UI_METHOD(gx_PrefsLoader, Set);

void gx_PrefsLoader::Awake() {
    LoadPrefs();
}

void gx_PrefsLoader::LoadPrefs() {
    // An empty key names no preference, and the Text type has nothing to load here.
    if (PrefsKey.empty() || m_Type != ApplyType::Toogle) return;
    Toggle* toggle = GetComponent<Toggle>();
    // The toggle must sit on the same object; without it a warning is logged and the store is left
    // alone.
    if (toggle == nullptr) {
        Debug::LogWarning("gx_PrefsLoader on " + name() + " needs a Toggle on the same object");
        return;
    }
    // Without notify: showing the stored value is not a change to store again.
    toggle->SetIsOnWithoutNotify(
        PropertiesKeys::GetBoolPrefs(PropertiesKeys::GetUniqueKey(PrefsKey), DefaultBool));
}

// Checks only the key, not m_Type, so a Text entry would store its value as well.
void gx_PrefsLoader::Set(bool v) {
    if (PrefsKey.empty()) return;
    PropertiesKeys::SetBoolPrefs(PropertiesKeys::GetUniqueKey(PrefsKey), v);
}

}  // namespace kora
