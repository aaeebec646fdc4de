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
    // With their pauses, "/trickle" lasts over two seconds: longer than a shortened stall limit.
    static constexpr int trickleChunks = 15;
    // What "/stall-after-burst" sends at once before it stalls: far above a byte a second.
    static constexpr size_t burstBytes = 4 * 1024 * 1024;
    // Limits no test but the stall test should reach. A full listen backlog (cpp-httplib's is 5)
    // delays a connect until a SYN retry at 1, 3, 7 or 15 s, and under ThreadSanitizer on a
    // loaded machine the concurrent large transfers were seen to take a minute.
    static constexpr net::Timeouts generousTimeouts{.connectSeconds = 60, .stallSeconds = 60};
    // How long a test waits for answers: beyond the limits, so a time-out shows as an answer
    // with its error rather than as a missing answer.
    static constexpr double answerDeadline = 180;

    void SetUp() override;
    // Shortens the stall limit so the stalled routes fail within seconds.
    static void expectStallsToTimeOutSoon();

    // The server's address for path, with a service key in the query.
    [[nodiscard]] std::string address(const std::string& path) const;
    [[nodiscard]] static const std::string& largeBody();

    LocalServer local;
};
