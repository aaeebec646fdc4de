#include "RecordingServer.h"

#include <httplib.h>
#include <stdexcept>

namespace servicetest {

RecordingServer::RecordingServer() : http_(std::make_unique<httplib::Server>()) {
    // One worker: the library is not built for ThreadSanitizer, which cannot see how its
    // workers hand over the lazily made parts they share, and the tests' requests are small.
    // httplib makes the task queue on its listening thread once is_running() holds, just before
    // its accept loop: the moment the constructor waits for.
    http_->new_task_queue = [this] {
        listening_.set_value();
        return new httplib::ThreadPool(1);
    };
    // One request per connection, so the worker never sits on an idle keep-alive connection
    // while other requests wait, and stop() has none to wait out.
    http_->set_keep_alive_max_count(1);
    http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Answer answer;
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(request.target);
            if (const auto found = answers_.find(request.path); found != answers_.end())
                answer = found->second;
        }
        response.status = answer.status;
        response.set_content(answer.body, "application/json");
    });
    port_ = http_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("no loopback port for the test server");
    listener_ = std::thread([this] { http_->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so the destructor could otherwise hang.
    listening_.get_future().wait();
}

RecordingServer::~RecordingServer() {
    http_->stop();
    listener_.join();
}

std::string RecordingServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void RecordingServer::answer(const std::string& path, int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[path] = Answer{status, std::move(body)};
}

std::vector<std::string> RecordingServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

} // namespace servicetest
