#include "platform/net/LocalServer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>

namespace {
constexpr int serverThreads = 32;
// cpp-httplib drops a connection whose peer neither sends nor reads within its time-outs, even
// before the first request; a client starved of a loaded core can pause for seconds, and the
// test would see a cut connection.
constexpr time_t patientPeerSeconds = 60;

const std::string& fillerBlock() {
    static const std::string block(64 * 1024, 'x');
    return block;
}

} // namespace

LocalServer::LocalServer() {
    // Enough handler threads that concurrent and stalled requests never queue behind each other.
    // httplib makes the task queue on its listening thread once is_running() holds, just before
    // its accept loop: the moment start() waits for.
    server_.new_task_queue = [this] {
        listening_.set_value();
        return new httplib::ThreadPool(serverThreads);
    };
    // One request per connection: no idle kept-alive connection holds a handler thread or
    // delays shutdown, so the wait for a connection's request can be as patient as the rest.
    server_.set_keep_alive_max_count(1);
    server_.set_keep_alive_timeout(patientPeerSeconds);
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
    if (listening_.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        throw std::runtime_error("the local server did not start");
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

void LocalServer::serveStallingBody(const std::string& path, size_t sent) {
    server_.Get(path, [this, sent](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(sent + 90, "application/octet-stream",
                                      [this, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0) {
                                              stallUntilStopping();
                                              return false;
                                          }
                                          const std::string burst(sent, 'x');
                                          sink.write(burst.data(), burst.size());
                                          return true;
                                      });
    });
}

std::string LocalServer::trickleChunk(size_t chunkBytes) {
    std::string chunk(chunkBytes, '\0');
    for (size_t i = 0; i < chunkBytes; ++i)
        chunk[i] = static_cast<char>('0' + i % 10);
    return chunk;
}

void LocalServer::serveTrickledBody(const std::string& path, int chunks, size_t chunkBytes,
                                    std::chrono::milliseconds pause) {
    server_.Get(path, [this, chunks, pause, chunkBytes](const httplib::Request&,
                                                        httplib::Response& response) {
        response.set_content_provider(chunks * chunkBytes, "application/octet-stream",
                                      [this, pause, chunk = trickleChunk(chunkBytes)](
                                          size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0 && !pauseUnlessStopping(pause))
                                              return false;
                                          sink.write(chunk.data(), chunk.size());
                                          return true;
                                      });
    });
}

void LocalServer::servePaddedBody(const std::string& path, const std::string& head, size_t length,
                                  Length told) {
    // The bytes from offset on, at most `most` of them: the head's, then filler.
    const auto bytesFrom = [head, length](size_t offset, size_t most) {
        if (offset < head.size())
            return std::string_view(head).substr(offset, most);
        const std::string& filler = fillerBlock();
        return std::string_view(filler).substr(0, std::min({most, filler.size(), length - offset}));
    };
    server_.Get(path, [bytesFrom, length, told](const httplib::Request&,
                                                httplib::Response& response) {
        const auto write = [bytesFrom, length](size_t offset, httplib::DataSink& sink) {
            if (offset >= length) {
                sink.done();
                return true;
            }
            const auto next = bytesFrom(offset, length - offset);
            return sink.write(next.data(), next.size());
        };
        if (told == Length::announced)
            response.set_content_provider(length, "application/octet-stream",
                                          [write](size_t offset, size_t, httplib::DataSink& sink) {
                                              return write(offset, sink);
                                          });
        else
            response.set_chunked_content_provider("application/octet-stream", write);
    });
}

bool LocalServer::pauseUnlessStopping(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    return !stoppingChanged_.wait_for(lock, pause, [this] { return stopping_; });
}
