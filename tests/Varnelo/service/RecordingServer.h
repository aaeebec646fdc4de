#pragma once

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace servicetest {

// A local HTTP server that answers each path with the status and body set for it (404
// otherwise) and keeps every request's target exactly as it arrived, query included.
class RecordingServer {
public:
    RecordingServer();
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // "http://127.0.0.1:<port>"
    [[nodiscard]] std::string baseUrl() const;

    void answer(const std::string& path, int status, std::string body);
    [[nodiscard]] std::vector<std::string> targets() const;

private:
    struct Answer {
        int status = 404;
        std::string body;
    };

    std::unique_ptr<httplib::Server> http_;
    std::thread listener_;
    std::promise<void> listening_;
    int port_ = 0;

    // Guarded by mutex_: the answers and the requests seen, from the server's threads.
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> targets_;
};

} // namespace servicetest
