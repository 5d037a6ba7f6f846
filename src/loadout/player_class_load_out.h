#pragma once
// The four weapons a class starts with, as catalogue ids. Slot order differs from field order: slot 2 takes
// `Special`, slot 3 takes `Knife`.
namespace kora {

struct PlayerClassLoadOut {
    int primary = 0;
    int secondary = 0;
    int Knife = 0;
    int Special = 0;
};

}  // namespace kora
