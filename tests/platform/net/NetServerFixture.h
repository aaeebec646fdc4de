#pragma once

#include "net/Timeouts.h"
#include "platform/net/LocalServer.h"

#include <gtest/gtest.h>
#include <string>

// A local server with one route per kind of answer the network code must handle.
class NetServerTest : public ::testing::Test {
protected:
    static constexpr const char* greeting = "hello from the local server";
    static constexpr const char* secretKey = "S3CR3TKEY0123456789";
    // "/steady" and "/trickle" send a chunk every 150 ms, never stalling. "/steady" lasts about
    // three seconds at some 27 KB/s, far above the low-speed limit; "/trickle" would last six at
    // some 67 B/s, far below it. Both outlast a shortened stall or low-speed limit, and libcurl,
    // which judges the speed at whole seconds, takes up to two to end a transfer under a limit
    // of one second.
    static constexpr int steadyChunks = 20;
    static constexpr size_t steadyChunkBytes = 4096;
    static constexpr int trickleChunks = 40;
    static constexpr size_t trickleChunkBytes = 10;
    // What "/stall-after-burst" sends at once before it stalls: far above a byte a second.
    static constexpr size_t burstBytes = 4 * 1024 * 1024;
    // Limits no test but the stall test should reach. A full listen backlog (cpp-httplib's is 5)
    // delays a connect until a SYN retry at 1, 3, 7 or 15 s, and under ThreadSanitizer on a
    // loaded machine the concurrent large transfers were seen to take a minute.
    static constexpr net::Timeouts generousTimeouts{
        .connectSeconds = 60, .stallSeconds = 60, .lowSpeedSeconds = 60};
    // How long a test waits for answers: beyond the limits, so a time-out shows as an answer
    // with its error rather than as a missing answer.
    static constexpr double answerDeadline = 180;

    void SetUp() override;
    // Shortens the stall limit so the stalled routes fail within seconds.
    static void expectStallsToTimeOutSoon();
    // The generous limits with the stall limit or the low-speed time shortened to a second.
    static constexpr net::Timeouts stallsSoon{
        .connectSeconds = 60, .stallSeconds = 1, .lowSpeedSeconds = 60};
    static constexpr net::Timeouts lowSpeedSoon{
        .connectSeconds = 60, .stallSeconds = 60, .lowSpeedSeconds = 1};

    // The server's address for path, with a service key in the query.
    [[nodiscard]] std::string address(const std::string& path) const;
    [[nodiscard]] static const std::string& largeBody();

    LocalServer local;
};
