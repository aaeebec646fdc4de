#include "MeteredBody.h"
#include "net/ReadContents.h"
#include "net/Response.h"
#include "net/Timeouts.h"
#include "platform/net/LocalServer.h"

#include <cstdint>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Small, so the tests stay quick; the app's own limit takes the same path.
constexpr size_t limit = 64 * 1024;

constexpr net::ReadLimit limitOf(size_t bytes) {
    return {static_cast<std::int64_t>(bytes)};
}
constexpr net::ReadLimit testLimit = limitOf(limit);

class ReadLimitTest : public ::testing::Test {
protected:
    // Declared before the server, which calls into them until it has stopped.
    MeteredBody announcedPastLimit{limit + 1, MeteredBody::chunkBytes};
    MeteredBody chunkedPastLimit{MeteredBody::endless, limit + MeteredBody::chunkBytes};
    MeteredBody announcedAtLimit{limit, MeteredBody::endless};
    MeteredBody chunkedAtLimit{limit, MeteredBody::endless};
    MeteredBody announcedTwiceTheLimit{2 * limit, MeteredBody::endless};
    MeteredBody chunkedTwiceTheLimit{2 * limit, MeteredBody::endless};
    LocalServer local;

    void SetUp() override {
        // Limits no test here should reach: a refused body must fail for its size, never a
        // time-out.
        net::setDefaultTimeouts({.connectSeconds = 60, .stallSeconds = 60, .lowSpeedSeconds = 60});
        auto& server = local.server();
        announcedPastLimit.serveSized(server, "/announced-past-limit");
        chunkedPastLimit.serveChunked(server, "/chunked-past-limit");
        announcedAtLimit.serveSized(server, "/announced-at-limit");
        chunkedAtLimit.serveChunked(server, "/chunked-at-limit");
        announcedTwiceTheLimit.serveSized(server, "/announced-twice-the-limit");
        chunkedTwiceTheLimit.serveChunked(server, "/chunked-twice-the-limit");
        local.start();
    }

    void TearDown() override {
        // A held-back body must not keep the server from stopping when a test failed early.
        for (auto* body : {&announcedPastLimit, &chunkedPastLimit})
            body->openGate();
    }
};

TEST_F(ReadLimitTest, RefusesABodyPastTheLimitBeforeItIsSent) {
    struct Case {
        const char* path;
        MeteredBody& body;
        // What the server may have handed out by the time it saw the connection gone.
        size_t mostHandedOut;
    };
    const Case cases[] = {
        // Refused on the head: no more than the kilobyte sent before the gate, and the few
        // that go out after it until the closed connection shows.
        {"/announced-past-limit", announcedPastLimit, limit / 4},
        // Refused once the count passes the limit, on a body that would never end.
        {"/chunked-past-limit", chunkedPastLimit, limit + limit / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto contents = net::readContents(local.address(c.path), testLimit);
        ASSERT_FALSE(contents.hasValue());
        EXPECT_EQ(contents.error().domain, net::transportErrorDomain);
        EXPECT_EQ(contents.error().code, CURLE_FILESIZE_EXCEEDED);
        EXPECT_EQ(contents.error().description, curl_easy_strerror(CURLE_FILESIZE_EXCEEDED));

        // Only now may the server send more: it finds the connection closed.
        c.body.openGate();
        ASSERT_TRUE(c.body.waitUntilServerIsDone());
        EXPECT_FALSE(c.body.serverSentAll());
        EXPECT_LE(c.body.handedOut(), c.mostHandedOut);
    }
}

TEST_F(ReadLimitTest, ReadsWholeBodiesUpToTheLimitAndAnyBodyWithoutOne) {
    struct Case {
        const char* path;
        std::optional<net::ReadLimit> limit;
        size_t length;
    };
    const Case cases[] = {
        {"/announced-at-limit", testLimit, limit},
        {"/chunked-at-limit", testLimit, limit},
        {"/announced-twice-the-limit", std::nullopt, 2 * limit},
        {"/chunked-twice-the-limit", std::nullopt, 2 * limit},
        {"/chunked-twice-the-limit", limitOf(2 * limit), 2 * limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto contents = net::readContents(local.address(c.path), c.limit);
        ASSERT_TRUE(contents.hasValue()) << contents.error().description;
        EXPECT_TRUE(*contents == MeteredBody::expected(c.length));
    }
}

TEST(ReadLimit, TheAppsLimitIsAHundredDecimalMegabytes) {
    EXPECT_EQ(net::wholeBodyLimit, 100'000'000);
    EXPECT_EQ(net::ReadLimit{}.maxBytes, net::wholeBodyLimit);
}

} // namespace
