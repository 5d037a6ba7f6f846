/*
 * Stores each line in captured_ and then, if the console flag is on, hands it to one of two spdlog
 * loggers chosen by level. The static Debug calls go through WriteCurrent, which uses the current
 * runtime's log or falls back to plain stdio, so logging also works while no runtime exists.
 */
#include "platform/engine/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>

#include "platform/engine/runtime.h"

namespace kora {

Logger::Logger(std::string name, bool console, const std::string& logFile) : console_(console) {
    // Information goes to standard output, warnings and errors to standard error; the file gets both.
    spdlog::sink_ptr file;
    if (!logFile.empty()) {
        // spdlog throws when it can't open the file. Catching it here leaves `file` null, and the
        // loggers are then built with their console sink alone.
        try {
            file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "The log file %s could not be opened (%s); logging to the console only.\n",
                         logFile.c_str(), e.what());
        }
    }
    // Both loggers share the one file sink, so the file keeps information and errors in the order
    // they were written.
    auto make = [&](spdlog::sink_ptr console) {
        std::vector<spdlog::sink_ptr> sinks{std::move(console)};
        if (file) sinks.push_back(file);
        auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        logger->set_pattern("[%H:%M:%S.%e] [%n] [%l] %v");
        // A warning or error flushes its logger's sinks at once, including the shared file, which
        // also brings out information lines still buffered there. Information alone waits for a
        // later flush or the destructor.
        logger->flush_on(spdlog::level::warn);
        return logger;
    };
    out_ = make(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    err_ = make(std::make_shared<spdlog::sinks::stderr_sink_mt>());
}

Logger::~Logger() {
    out_->flush();
    err_->flush();
}

void Logger::Write(LogLevel level, std::string_view text) {
    // A full capture drops its older half in one go, so the cost of shifting the vector is spread
    // over many writes: at 20000 lines the oldest 10000 go. A limit of 0 turns trimming off.
    if (captured_.size() >= captureLimit_ && captureLimit_ > 0) {
        captured_.erase(captured_.begin(), captured_.begin() + static_cast<long>(captured_.size() / 2));
    }
    captured_.push_back(LogLine{level, std::string(text)});
    if (!console_) return;
    switch (level) {
        case LogLevel::Info:
            out_->info(text);
            break;
        case LogLevel::Warning:
            err_->warn(text);
            break;
        case LogLevel::Error:
            err_->error(text);
            break;
    }
}

size_t Logger::CountContaining(std::string_view needle) const {
    size_t n = 0;
    for (const auto& line : captured_) {
        if (line.text.find(needle) != std::string::npos) ++n;
    }
    return n;
}

namespace {
void WriteCurrent(LogLevel level, std::string_view text) {
    if (Runtime* rt = Runtime::Current()) {
        rt->log().Write(level, text);
        return;
    }
    // Indexed by the enum's value, so the order must match LogLevel.
    static constexpr const char* kLevels[] = {"info", "warning", "error"};
    // The precision argument bounds the print, because a string_view need not end in a null
    // character.
    std::fprintf(level == LogLevel::Info ? stdout : stderr, "[%s] %.*s\n", kLevels[static_cast<int>(level)],
                 static_cast<int>(text.size()), text.data());
}
}  // namespace

void Debug::Log(std::string_view text) {
    WriteCurrent(LogLevel::Info, text);
}
void Debug::LogWarning(std::string_view text) {
    WriteCurrent(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    WriteCurrent(LogLevel::Error, text);
}

}  // namespace kora
