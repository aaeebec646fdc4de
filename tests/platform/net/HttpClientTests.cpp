/*
 * Tests HttpClient::shared().get against the fixture's local server. It checks that bodies and
 * statuses arrive unchanged, that transport failures carry libcurl's code and text without the
 * service key, and that a stalled server times out. It also checks that every callback runs on the
 * queue it was given, including under concurrent requests. fetch sends one request to the main
 * queue and pumps the main loop until the callback fills an optional, noting whether it ran on the
 * main thread.
 */
#include "NetServerFixture.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "net/HttpClient.h"
#include "support/TestSupport.h"

#include <atomic>
#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using net::HttpClient;
using net::Response;
namespace mainloop = dispatch::mainloop;

namespace {

// Enough to tell a time-out from a refused or cut connection when an answer is wrong.
std::string describe(int request, const Response& response) {
    std::string text = "request " + std::to_string(request) + ": status " +
                       std::to_string(response.statusCode) + ", " +
                       std::to_string(response.body.size()) + " bytes";
    if (response.error)
        text += ", " + response.error->domain + " " + std::to_string(response.error->code) + " (" +
                response.error->description + ")";
    return text;
}

class HttpClientTest : public NetServerTest {
protected:
    // Fetches on the main queue and pumps it until the answer arrives.
    std::optional<Response> fetch(const std::string& target) {
        std::optional<Response> answer;
        HttpClient::shared().get(target, dispatch::Queue::main(), [&](Response response) {
            answeredOnMain = dispatch::isMainThread();
            answer = std::move(response);
        });
        // runUntil gives up after answerDeadline, which lies beyond every transfer limit, so an
        // empty optional means the callback never ran, not that a transfer timed out.
        mainloop::runUntil([&] { return answer.has_value(); }, answerDeadline);
        return answer;
    }

    bool answeredOnMain = false;
};

TEST_F(HttpClientTest, DeliversStatusAndBodyAsTheServerSentThem) {
    struct Case {
        const char* path;
        int status;
        std::string body;
    };
    // An HTTP 404 or 500 is no error here, since only the transport fails a response. "/moved"
    // redirects to "/ok", so a 200 with the greeting shows the redirect was followed.
    const Case cases[] = {
        {"/ok", 200, greeting},    {"/missing", 404, "not here"}, {"/broken", 500, "failed"},
        {"/moved", 200, greeting}, {"/empty", 200, ""},           {"/large", 200, largeBody()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto answer = fetch(address(c.path));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answeredOnMain);
        EXPECT_FALSE(answer->error.has_value());
        EXPECT_EQ(answer->statusCode, c.status);
        EXPECT_TRUE(answer->body == c.body);
    }
}

TEST_F(HttpClientTest, ReportsTransportFailuresWithLibcurlsTextAndNoAddress) {
    struct Case {
        const char* name;
        std::string target;
        int code;
    };
    // A port with nothing listening gives a refused connect, CURLE_COULDNT_CONNECT; the key in its
    // query lets the last check see that the description leaves it out.
    const std::string closedPort =
        "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) +
        "/x?api_key=" + secretKey;
    // "/to-file" redirects to a file: address, so a non-HTTP scheme is refused after a redirect as
    // well as when asked for directly. "/short" announces 100 bytes and sends 10.
    const Case cases[] = {
        {"redirect to a file", address("/to-file"), CURLE_UNSUPPORTED_PROTOCOL},
        {"file address", std::string("file:///etc/hostname?api_key=") + secretKey,
         CURLE_UNSUPPORTED_PROTOCOL},
        {"body shorter than announced", address("/short"), CURLE_PARTIAL_FILE},
        {"nothing listening", closedPort, CURLE_COULDNT_CONNECT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = fetch(c.target);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answeredOnMain);
        ASSERT_TRUE(answer->error.has_value());
        EXPECT_EQ(answer->error->domain, net::transportErrorDomain);
        EXPECT_EQ(answer->error->code, c.code);
        // The description must be exactly libcurl's text for the code, with no URL added, as the
        // next check confirms for the key.
        EXPECT_EQ(answer->error->description, curl_easy_strerror(CURLcode(c.code)));
        EXPECT_EQ(answer->error->description.find(secretKey), std::string::npos);
    }
}

TEST_F(HttpClientTest, GivesUpOnAStalledServer) {
    // Must come before the request: "/stall" answers only when the server stops or after 30 s, so
    // only the shortened 1 s stall limit ends it within the test.
    expectStallsToTimeOutSoon();
    const auto answer = fetch(address("/stall"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answeredOnMain);
    ASSERT_TRUE(answer->error.has_value());
    EXPECT_EQ(answer->error->domain, net::transportErrorDomain);
    EXPECT_EQ(answer->error->code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(answer->error->description, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
}

TEST_F(HttpClientTest, AnswersConcurrentRequestsOnTheMainQueue) {
    constexpr int requestCount = 24;
    int answered = 0;
    int offMain = 0;
    std::vector<std::string> wrong;
    for (int i = 0; i < requestCount; ++i) {
        // Every third request, i = 0, 3, … 21, eight in all, takes the 3 MiB body, so large and
        // small transfers overlap.
        const bool large = i % 3 == 0;
        HttpClient::shared().get(address(large ? "/large" : "/ok"), dispatch::Queue::main(),
                                 [&, i, large](Response response) {
                                     // These counters are plain ints, updated and read only on the
                                     // main thread as long as delivery stays there, which offMain
                                     // checks.
                                     ++answered;
                                     if (!dispatch::isMainThread())
                                         ++offMain;
                                     if (response.error || response.statusCode != 200 ||
                                         response.body != (large ? largeBody() : greeting))
                                         wrong.push_back(describe(i, response));
                                 });
    }
    EXPECT_TRUE(mainloop::runUntil([&] { return answered == requestCount; }, answerDeadline));
    EXPECT_EQ(offMain, 0);
    EXPECT_THAT(wrong, ::testing::IsEmpty());
}

TEST_F(HttpClientTest, DeliversOnTheNamedSerialQueueFromAnyThread) {
    constexpr int requestCount = 8;
    auto queue = dispatch::Queue::makeSerial("test.net.delivery");
    // Atomic because callbacks bump them on the serial queue while the main loop reads them.
    std::atomic<int> answered{0};
    std::atomic<int> offQueue{0};
    for (int i = 0; i < requestCount; ++i) {
        // Each request is made from a global-queue thread, so delivery must follow the named queue
        // and not the caller's thread; the address is built beforehand on the test thread.
        dispatch::Queue::global().async([&, target = address("/ok")] {
            HttpClient::shared().get(target, *queue, [&](Response response) {
                if (!queue->isCurrent() || response.statusCode != 200)
                    ++offQueue;
                ++answered;
            });
        });
    }
    EXPECT_TRUE(mainloop::runUntil([&] { return answered == requestCount; }, answerDeadline));
    EXPECT_EQ(offQueue, 0);
}

// Each answer goes engine thread -> serial queue -> main queue; settling must see every stage.
TEST_F(HttpClientTest, SettlesOnlyOnceEveryAnswerHasPassedOnToMain) {
    constexpr int requestCount = 8;
    auto queue = dispatch::Queue::makeSerial("test.net.settle");
    int answered = 0;
    for (int i = 0; i < requestCount; ++i) {
        HttpClient::shared().get(address(i % 2 ? "/large" : "/ok"), *queue, [&](Response) {
            dispatch::Queue::main().async([&] { ++answered; });
        });
    }
    // Settling must wait for all eight callbacks and their hops to main, so answered is complete
    // the moment it returns true.
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_EQ(answered, requestCount);
}

TEST_F(HttpClientTest, CountsAStalledTransferAsBusyUntilItEnds) {
    expectStallsToTimeOutSoon();
    bool answered = false;
    HttpClient::shared().get(address("/stall"), dispatch::Queue::main(),
                             [&](Response) { answered = true; });
    // Pumping for 0.1 s leaves the stalled transfer running, and the text runUntilSettled returns
    // names what is still busy.
    EXPECT_THAT(mainloop::runUntilSettled(0.1), ::testing::HasSubstr("http: 1 running"));
    EXPECT_FALSE(answered);
    ASSERT_TRUE(testsupport::waitUntilSettled());
    EXPECT_TRUE(answered);
}

} // namespace
