#pragma once
// Test helpers for runs of the game's executables: a shell command run to its end with what it printed, and
// counting a text in that output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kora::test {

struct CommandRun {
    int code = -1;    // the exit code; -1 when the command did not exit normally or could not start
    std::string out;  // what it wrote to the pipe (append "2>&1" to the command for standard error too)
};

inline CommandRun RunCommand(const std::string& command) {
    CommandRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline size_t Count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

}  // namespace kora::test
