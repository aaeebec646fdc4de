#pragma once

#include <condition_variable>
#include <cstddef>
#include <httplib.h>
#include <mutex>
#include <string>

// A body the local server hands out a kilobyte at a time and counts, so a test can tell how
// much of it went out before the client gave up. Past `heldBackAfter` bytes it hands out more
// only once the test opens the gate: a client that stops reading then can no longer have been
// sent the rest. Byte i of the body is byteAt(i). Shared between the server's threads and the
// test; it must outlive the server.
class MeteredBody {
public:
    static constexpr size_t chunkBytes = 1024;
    // For a body that never ends on its own.
    static constexpr size_t endless = static_cast<size_t>(-1);

    MeteredBody(size_t length, size_t heldBackAfter) : length_(length), heldBack_(heldBackAfter) {}
    MeteredBody(const MeteredBody&) = delete;
    MeteredBody& operator=(const MeteredBody&) = delete;

    // Answers GET path on server with this body, announcing its length or sent in chunks.
    void serveSized(httplib::Server& server, const std::string& path);
    void serveChunked(httplib::Server& server, const std::string& path);

    static char byteAt(size_t offset);
    [[nodiscard]] static std::string expected(size_t length);

    void openGate();
    // Waits until the server let go of the body, at most a guard time; false if it never did.
    [[nodiscard]] bool waitUntilServerIsDone();
    // Over every request for the body.
    [[nodiscard]] size_t handedOut();
    // Whether the server sent the whole body, as it saw it; valid once it is done.
    [[nodiscard]] bool serverSentAll();

private:
    bool provide(size_t offset, size_t remaining, httplib::DataSink& sink);
    bool waitForGate();
    void serverIsDone(bool sentAll);

    const size_t length_;
    const size_t heldBack_;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    size_t handedOut_ = 0;
    bool gateOpen_ = false;
    bool done_ = false;
    bool sentAll_ = false;
};
