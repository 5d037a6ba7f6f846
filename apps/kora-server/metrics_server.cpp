/*
 * Answers HTTP requests from the last text handed to Publish, so a scrape never waits for
 * rendering. Start parses the address, registers both handlers, binds, and only then launches the
 * listening thread. The text is shared under a mutex, and the health flag is an atomic read
 * without it.
 */
#include "metrics_server.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace kora::server {

MetricsServer::MetricsServer() : http_(std::make_unique<httplib::Server>()) {}

MetricsServer::~MetricsServer() {
    // The listening thread returns only after stop(), so joining first would block for good.
    http_->stop();
    if (thread_.joinable()) thread_.join();
}

bool MetricsServer::Start(const std::string& address, std::string& error) {
    // Splits at the last colon, so a host may contain colons itself.
    const auto colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        error = "--metrics wants HOST:PORT, got " + address;
        return false;
    }
    host_ = address.substr(0, colon);
    // Stays -1 when stoi throws, so text that is not a number fails the range check below.
    int wanted = -1;
    try {
        wanted = std::stoi(address.substr(colon + 1));
    } catch (...) {
    }
    if (wanted < 0 || wanted > 65535) {
        error = "--metrics has a bad port: " + address;
        return false;
    }
    http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        res.set_content(text_, "text/plain; version=0.0.4; charset=utf-8");
    });
    http_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        const bool ok = accepting_;
        res.status = ok ? 200 : 503;
        res.set_content(ok ? "ok\n" : "full\n", "text/plain");
    });
    // Cleared so the message below cannot report an error left by an earlier call.
    errno = 0;
    if (wanted == 0)
        port_ = http_->bind_to_any_port(host_);
    else
        port_ = http_->bind_to_port(host_, wanted) ? wanted : -1;
    if (port_ <= 0) {
        error =
            "cannot serve metrics on " + address + ": " + (errno != 0 ? std::strerror(errno) : "bind failed");
        return false;
    }
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    // stop() does nothing until the server runs, so a stop right after the start would hang the join.
    for (int i = 0; i < 2000 && !http_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void MetricsServer::Publish(std::string text, bool accepting) {
    accepting_ = accepting;
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = std::move(text);
}

}  // namespace kora::server
