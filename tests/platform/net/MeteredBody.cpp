/*
 * Serves a fixed byte pattern through cpp-httplib content providers, counting what reaches the
 * sink and holding back past a threshold until the test opens a gate. Both routes pass each chunk
 * through provide, which waits at the gate, writes up to chunkBytes bytes of byteAt and adds them
 * to handedOut_. The release callback reports through serverIsDone whether everything went out.
 * One mutex and condition variable serve the server threads and the test alike.
 */
#include "MeteredBody.h"

#include <algorithm>
#include <chrono>

namespace {
// Far beyond any wait a working client causes: only a broken one reaches it.
constexpr std::chrono::seconds guard{60};
} // namespace

void MeteredBody::serveSized(httplib::Server& server, const std::string& path) {
    server.Get(path, [this](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            length_, "application/octet-stream",
            [this](size_t offset, size_t remaining, httplib::DataSink& sink) {
                return provide(offset, remaining, sink);
            },
            [this](bool success) { serverIsDone(success); });
    });
}

void MeteredBody::serveChunked(httplib::Server& server, const std::string& path) {
    server.Get(path, [this](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/octet-stream",
            [this](size_t offset, httplib::DataSink& sink) {
                // With no length announced, the body ends only by sink.done() at length_; an
                // endless body never reaches it.
                if (offset == length_) {
                    sink.done();
                    return true;
                }
                return provide(offset, length_ - offset, sink);
            },
            [this](bool success) { serverIsDone(success); });
    });
}

char MeteredBody::byteAt(size_t offset) {
    // For example, byteAt(40) is 280 % 251 = 29.
    return static_cast<char>(offset * 7 % 251);
}

std::string MeteredBody::expected(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = byteAt(i);
    return bytes;
}

void MeteredBody::openGate() {
    {
        std::lock_guard lock(mutex_);
        gateOpen_ = true;
    }
    changed_.notify_all();
}

bool MeteredBody::waitUntilServerIsDone() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, guard, [this] { return done_; });
}

size_t MeteredBody::handedOut() {
    std::lock_guard lock(mutex_);
    return handedOut_;
}

bool MeteredBody::serverSentAll() {
    std::lock_guard lock(mutex_);
    return sentAll_;
}

bool MeteredBody::provide(size_t offset, size_t remaining, httplib::DataSink& sink) {
    if (!waitForGate())
        return false;
    std::string chunk(std::min(chunkBytes, remaining), '\0');
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = byteAt(offset + i);
    if (!sink.write(chunk.data(), chunk.size()))
        return false;
    std::lock_guard lock(mutex_);
    handedOut_ += chunk.size();
    return true;
}

bool MeteredBody::waitForGate() {
    std::unique_lock lock(mutex_);
    // Below the threshold there is no wait: with heldBack_ 4096, four 1 KiB chunks pass and the
    // fifth waits for the gate.
    if (handedOut_ < heldBack_)
        return true;
    // wait_for with a predicate is false only if the gate stayed shut for the whole guard time;
    // provide then returns false and the response ends.
    return changed_.wait_for(lock, guard, [this] { return gateOpen_; });
}

void MeteredBody::serverIsDone(bool sentAll) {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        sentAll_ = sentAll;
    }
    changed_.notify_all();
}
