/*
 * Prints prefixed lines and flushes each at once, even into a pipe.
 */
#include "console.h"

#include <cstdio>

namespace kora {
namespace {
void Write(std::FILE* to, const char* prefix, std::string_view line) {
    // The precision bounds the read, as a string_view need not be null-terminated.
    std::fprintf(to, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    std::fflush(to);
}
}  // namespace

void Console::Say(std::string_view line) {
    Write(stdout, "", line);
}

void Console::Warn(std::string_view line) {
    Write(stderr, "kora: warning: ", line);
}

void Console::Error(std::string_view line) {
    Write(stderr, "kora: ", line);
}

}  // namespace kora
