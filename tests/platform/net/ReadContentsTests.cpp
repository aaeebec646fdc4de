/*
 * Tests net::readContents against the fixture's server. It checks that whole bodies are returned
 * on success, including after a redirect. Failures must land in the status domain for HTTP 404 and
 * 500 and in the transport domain, with libcurl codes, for truncation, non-HTTP schemes, stalls
 * and low speed. No description may contain the service key, and many threads must be able to read
 * at once.
 */
#include "NetServerFixture.h"
#include "net/ReadContents.h"
#include "net/Response.h"

#include <atomic>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

namespace {

using ReadContentsTest = NetServerTest;

TEST_F(ReadContentsTest, ReturnsWholeBodiesOfSuccessfulAnswers) {
    struct Case {
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        {"/ok", greeting}, {"/moved", greeting}, {"/empty", ""}, {"/large", largeBody()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto contents = net::readContents(address(c.path));
        ASSERT_TRUE(contents.hasValue()) << contents.error().description;
        EXPECT_TRUE(*contents == c.body);
    }
}

TEST_F(ReadContentsTest, FailsForAnythingButACompleteSuccessfulHttpAnswer) {
    struct Case {
        const char* name;
        std::string target;
        const char* domain;
        int code;
    };
    // Unlike HttpClient::get, a 404 or 500 is a failure here, with the status itself as the code
    // in statusErrorDomain.
    const Case cases[] = {
        {"not found", address("/missing"), net::statusErrorDomain, 404},
        {"server error", address("/broken"), net::statusErrorDomain, 500},
        {"body shorter than announced", address("/short"), net::transportErrorDomain,
         CURLE_PARTIAL_FILE},
        {"redirect to a file", address("/to-file"), net::transportErrorDomain,
         CURLE_UNSUPPORTED_PROTOCOL},
        {"file address", "file:///etc/hostname", net::transportErrorDomain,
         CURLE_UNSUPPORTED_PROTOCOL},
        {"other scheme", "ftp://127.0.0.1/x", net::transportErrorDomain,
         CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto contents = net::readContents(c.target);
        ASSERT_FALSE(contents.hasValue());
        EXPECT_EQ(contents.error().domain, c.domain);
        EXPECT_EQ(contents.error().code, c.code);
        EXPECT_FALSE(contents.error().description.empty());
        EXPECT_EQ(contents.error().description.find(secretKey), std::string::npos);
    }
}

TEST_F(ReadContentsTest, GivesUpOnAStallOrALowSpeedButNotOnASteadyBody) {
    // The speed limit stays the app's own; only the times are shortened.
    constexpr net::Timeouts bothSoon{.connectSeconds = 60, .stallSeconds = 1, .lowSpeedSeconds = 1};
    struct Case {
        const char* path;
        net::Timeouts timeouts;
        std::optional<std::string> body; // none: the read times out
    };
    std::string steady;
    for (int chunk = 0; chunk < steadyChunks; ++chunk)
        steady += LocalServer::trickleChunk(steadyChunkBytes);
    // "/stall-after-burst" first sends 4 MiB at once, so a stall must still end the read after
    // much data has arrived.
    const Case cases[] = {
        {"/stall", stallsSoon, std::nullopt},
        {"/stall-midway", stallsSoon, std::nullopt},
        {"/stall-after-burst", stallsSoon, std::nullopt},
        {"/trickle", lowSpeedSoon, std::nullopt},
        {"/steady", bothSoon, steady},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case sets its own limits, and SetUp restores the generous ones for the next test.
        net::setDefaultTimeouts(c.timeouts);
        const auto contents = net::readContents(address(c.path));
        if (c.body) {
            ASSERT_TRUE(contents.hasValue()) << contents.error().description;
            // The expected body is built from the same chunks the server sends: 20 × 4096 = 81920
            // bytes.
            EXPECT_EQ(*contents, *c.body);
            continue;
        }
        ASSERT_FALSE(contents.hasValue());
        EXPECT_EQ(contents.error().domain, net::transportErrorDomain);
        EXPECT_EQ(contents.error().code, CURLE_OPERATION_TIMEDOUT);
        EXPECT_EQ(contents.error().description, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
    }
}

TEST_F(ReadContentsTest, ServesManyThreadsAtOnce) {
    constexpr int threadCount = 8;
    std::atomic<int> complete{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < threadCount; ++i) {
        // Odd i read the 3 MiB body and even i the greeting, four of each; the address is built on
        // the test thread.
        readers.emplace_back([&, target = address(i % 2 ? "/large" : "/ok"), i] {
            const auto contents = net::readContents(target);
            // A failed read counts as incomplete, so the final count catches errors and wrong
            // bodies alike.
            if (contents && *contents == (i % 2 ? largeBody() : std::string(greeting)))
                ++complete;
        });
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(complete, threadCount);
}

} // namespace
