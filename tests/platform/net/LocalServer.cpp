#include "platform/net/LocalServer.h"

#include <chrono>
#include <stdexcept>

namespace {
constexpr int serverThreads = 32;
// cpp-httplib drops a connection whose peer neither sends nor reads for 5 s; a client starved
// of a loaded core can pause that long, and the test would see a cut connection.
constexpr time_t patientPeerSeconds = 60;
} // namespace

LocalServer::LocalServer() {
    // Enough handler threads that concurrent and stalled requests never queue behind each other.
    server_.new_task_queue = [] { return new httplib::ThreadPool(serverThreads); };
    // Idle kept-alive connections hold a handler thread; a short wait keeps shutdown quick.
    server_.set_keep_alive_timeout(1);
    server_.set_read_timeout(patientPeerSeconds);
    server_.set_write_timeout(patientPeerSeconds);
}

LocalServer::~LocalServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stoppingChanged_.notify_all();
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

void LocalServer::start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() that comes before the accept loop runs is lost and the join never returns.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the local server did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string LocalServer::address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalServer::stallUntilStopping() {
    std::unique_lock lock(mutex_);
    stoppingChanged_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
}

void LocalServer::serveTruncatedBody(const std::string& path, const std::string& contentType) {
    server_.Get(path, [contentType](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(100, contentType,
                                      [](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0)
                                              return false;
                                          sink.write("0123456789", 10);
                                          return true;
                                      });
    });
}
