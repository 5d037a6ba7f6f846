/*
 * Keeps a per-user coin balance in the preferences store. SetCoins adds its argument to the stored
 * balance rather than replacing it, and writes the result back at once.
 */
#include "core/virtual_coin.h"

#include <algorithm>
#include <cstdint>

#include "core/properties_keys.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/prefs_store.h"
#include "platform/engine/string_format.h"

namespace kora {

KORA_STRUCT(VirtualCoin) {
    d.Field("InitialCoins", &VirtualCoin::InitialCoins);
    d.Field("CoinScoreValue", &VirtualCoin::CoinScoreValue);
}

void VirtualCoin::LoadCoins(std::string_view userName) {
    UserCoins = PlayerPrefs::GetInt(Format("{0}.{1}", userName, PropertiesKeys::UserCoins()), InitialCoins);
}

void VirtualCoin::SetCoins(int coins, std::string_view userName) {
    // Reloading first bases the sum on this user's stored balance, not on whatever UserCoins held
    // from an earlier call.
    LoadCoins(userName);
    // Saturate instead of wrapping: a corrupt or huge stored balance must not turn negative.
    const int64_t sum = static_cast<int64_t>(UserCoins) + coins;
    UserCoins = static_cast<int>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    PlayerPrefs::SetInt(Format("{0}.{1}", userName, PropertiesKeys::UserCoins()), UserCoins);
}

}  // namespace kora
