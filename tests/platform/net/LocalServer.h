#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>

// A cpp-httplib server on 127.0.0.1 and a free port, on its own thread, for one test. Register
// routes on server() before start().
class LocalServer {
public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& server() { return server_; }
    void start();
    [[nodiscard]] std::string address(const std::string& path) const;

    // For a handler that stalls: returns once the server is shutting down (at most 30 s later).
    void stallUntilStopping();

    // Answers GET `path` announcing 100 bytes, sends 10, then drops the connection.
    void serveTruncatedBody(const std::string& path, const std::string& contentType);
    // Answers GET `path` announcing more than `sent` bytes, sends `sent` at once, then sends
    // nothing until stopping.
    void serveStallingBody(const std::string& path, size_t sent);
    // Answers GET `path` with `chunks` times trickleChunk(chunkBytes), `pause` apart: never
    // stalled, and as fast as the chunk's size makes it.
    static std::string trickleChunk(size_t chunkBytes);
    void serveTrickledBody(const std::string& path, int chunks, size_t chunkBytes,
                           std::chrono::milliseconds pause);

    // How a body's length is told: in the answer's head, or not at all (sent in chunks).
    enum class Length { announced, unannounced };
    // Answers GET `path` with `head` followed by filler up to `length` bytes in all: a real file
    // made as long as a test needs. The filler goes out only while the client reads on.
    void servePaddedBody(const std::string& path, const std::string& head, size_t length,
                         Length told);

private:
    // False when the server began stopping instead.
    bool pauseUnlessStopping(std::chrono::milliseconds pause);

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::promise<void> listening_;

    std::mutex mutex_;
    std::condition_variable stoppingChanged_;
    // Guarded by mutex_.
    bool stopping_ = false;
};
