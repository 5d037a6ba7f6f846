#pragma once
// The executable's own lines, written for the player: information on standard output, problems on standard
// error with the program's name first. The game's log lines keep their own sinks and format.
#include <string_view>

namespace kora {

class Console {
  public:
    static void Say(std::string_view line);
    static void Warn(std::string_view line);
    static void Error(std::string_view line);
};

}  // namespace kora
