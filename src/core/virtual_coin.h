#pragma once
// Coin settings of the catalogue and the balance loaded for one user.

#include <string_view>

namespace kora {

struct VirtualCoin {
    int InitialCoins = 1000;    // balance of a user with nothing stored
    int CoinScoreValue = 1000;  // score needed per coin on the result screen
    int UserCoins = 0;          // runtime: the loaded balance

    // The balance is kept under "<userName>.<coin key>"; the coin key already starts with the stored
    // nickname.
    void LoadCoins(std::string_view userName);
    void SetCoins(int coins, std::string_view userName);
};

}  // namespace kora
