/*
 * Composes the preference keys that depend on stored or application values, and keeps switches in
 * the preferences as the integers 1 and 0.
 */
#include "core/properties_keys.h"

#include "platform/engine/application.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"

namespace kora {

std::string PropertiesKeys::UserCoins() {
    return Format("{0}.kora.coins", PlayerPrefs::GetString(PlayerName));
}

std::string PropertiesKeys::GetUniqueKey(std::string_view key) {
    return Format("{0}.{1}.{2}", Application::companyName(), Application::productName(), key);
}

bool PropertiesKeys::GetBoolPrefs(std::string_view key, bool defaultValue) {
    // Only an exact 1 reads as true; a stored 2 would be false whatever the default.
    return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PropertiesKeys::SetBoolPrefs(std::string_view key, bool value) {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
}

}  // namespace kora
