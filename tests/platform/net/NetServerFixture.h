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

    void SetUp() override;
    // Shortens the stall limit so the stalled routes fail within seconds.
    static void expectStallsToTimeOutSoon();

    // The server's address for path, with a service key in the query.
    [[nodiscard]] std::string address(const std::string& path) const;
    [[nodiscard]] static std::string largeBody();

    LocalServer local;
};
