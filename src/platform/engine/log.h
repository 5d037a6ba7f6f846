#pragma once
// The log of one runtime: three levels over spdlog, plus a capture of recent lines that tests read.
// On the console, information goes to standard output and warnings and errors to standard error.
// Texts go through unchanged; the sink pattern only adds time, runtime name and level around them.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/string_format.h"

namespace spdlog {
class logger;
}

namespace kora {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Logger {
  public:
    // `console` writes to the console; `logFile` (optional) appends every level to a file as well.
    Logger(std::string name, bool console, const std::string& logFile = {});
    ~Logger();

    void Write(LogLevel level, std::string_view text);
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // The most recent lines (at most captureLimit()), oldest first.
    const std::vector<LogLine>& captured() const { return captured_; }
    void ClearCaptured() { captured_.clear(); }
    // Lines that contain `needle` (at any level).
    size_t CountContaining(std::string_view needle) const;
    bool Contains(std::string_view needle) const { return CountContaining(needle) > 0; }
    size_t captureLimit() const { return captureLimit_; }
    void SetCaptureLimit(size_t limit) { captureLimit_ = limit; }
    void SetConsole(bool on) { console_ = on; }

  private:
    std::shared_ptr<spdlog::logger> out_;  // information
    std::shared_ptr<spdlog::logger> err_;  // warnings and errors
    std::vector<LogLine> captured_;
    size_t captureLimit_ = 20000;
    bool console_;
};

// Static facade over the current runtime's log (the console when no runtime is current).
class Debug {
  public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);

    template <typename... Args>
    static void LogFormat(std::string_view fmt, const Args&... args) {
        Log(Format(fmt, args...));
    }
    template <typename... Args>
    static void LogWarningFormat(std::string_view fmt, const Args&... args) {
        LogWarning(Format(fmt, args...));
    }
    template <typename... Args>
    static void LogErrorFormat(std::string_view fmt, const Args&... args) {
        LogError(Format(fmt, args...));
    }
};

}  // namespace kora
