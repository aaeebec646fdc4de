/*
 * Tests a URLSession against a LocalServer whose routes are registered in SetUp, using a Recorder
 * delegate that logs every callback. Each test starts tasks through the fixture's session, runs
 * the main loop until the Recorder has seen completion, and then checks the event sequence,
 * response, body, error and task counters. A session is made with its delegate, so a test that
 * needs a clean record replaces both recorder and session together. The routes cover a large body,
 * empty and 404 replies, a stall, a stall after a burst, a slow trickle and a header echo.
 */
#include "dispatch/MainLoop.h"
#include "net/Response.h"
#include "net/URLSession.h"
#include "net/URLSessionDataTask.h"
#include "platform/net/LocalServer.h"
#include "support/TestSupport.h"

#include <chrono>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using net::URLSession;
using net::URLSessionDataDelegate;
using net::URLSessionDataTask;

// Records every event of a session's tasks, and whether each ran on the delegate queue.
class Recorder : public URLSessionDataDelegate {
public:
    // Stores the response, then answers with the test's chosen disposition, which decides whether
    // the transfer goes on or ends in cancellation.
    void didReceiveResponse(URLSession& session, URLSessionDataTask&,
                            const net::URLResponse& response,
                            DispositionHandler completion) override {
        // note takes mutex_ itself and std::mutex is not recursive, so it must run before this
        // method locks.
        note(session, "response");
        {
            std::lock_guard lock(mutex_);
            response_ = response;
        }
        // Called after the lock's scope has closed, so any callback this answer triggers on the
        // same thread can take mutex_ without deadlocking.
        completion(disposition);
    }
    void didReceiveData(URLSession& session, URLSessionDataTask&,
                        std::span<const uint8_t> data) override {
        note(session, "data");
        std::lock_guard lock(mutex_);
        // Chunks are appended in arrival order, so body() is their concatenation.
        body_.append(data.begin(), data.end());
    }
    void didCompleteWithError(URLSession& session, URLSessionDataTask&,
                              const std::optional<foundation::Error>& error) override {
        note(session, "complete");
        std::lock_guard lock(mutex_);
        error_ = error;
        // Set under the same lock as error_, so a waiter that sees completed() true also sees the
        // final error.
        completed_ = true;
    }

    bool completed() const {
        std::lock_guard lock(mutex_);
        return completed_;
    }
    bool waitForCompletion() const {
        // Delegate events reach the Recorder only when the main loop runs, so waiting means
        // running it until completion or testsupport::hangCeiling. The result is false if the
        // ceiling comes first.
        return dispatch::mainloop::runUntil([&] { return completed(); }, testsupport::hangCeiling);
    }
    // The kinds of event in order, each kind once per run of equal kinds.
    std::vector<std::string> sequence() const {
        std::lock_guard lock(mutex_);
        return sequence_;
    }
    std::optional<net::URLResponse> response() const {
        std::lock_guard lock(mutex_);
        return response_;
    }
    std::string body() const {
        std::lock_guard lock(mutex_);
        return body_;
    }
    std::optional<foundation::Error> error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    bool allOnDelegateQueue() const {
        std::lock_guard lock(mutex_);
        return allOnDelegateQueue_;
    }

    // Read at each response; a test must set it before resuming the task.
    URLSessionDataDelegate::ResponseDisposition disposition = ResponseDisposition::allow;

private:
    void note(URLSession& session, const std::string& kind) {
        std::lock_guard lock(mutex_);
        // Sticky: one event off the delegate queue keeps this false for the rest of the run.
        allOnDelegateQueue_ = allOnDelegateQueue_ && session.delegateQueue().isCurrent();
        // Collapses repeats, so response, data, data, data, complete is recorded as {"response",
        // "data", "complete"}, whatever the chunk count.
        if (sequence_.empty() || sequence_.back() != kind)
            sequence_.push_back(kind);
    }

    mutable std::mutex mutex_;
    std::vector<std::string> sequence_;
    std::optional<net::URLResponse> response_;
    std::string body_;
    std::optional<foundation::Error> error_;
    bool completed_ = false;
    bool allOnDelegateQueue_ = true;
};

// Deterministic, so a test can rebuild the same text to compare with what arrived. Lines are
// appended until the text reaches 3,000,000 bytes; the first line alone is 45 bytes.
std::string largeBody() {
    std::string body;
    for (int line = 0; body.size() < 3'000'000; ++line)
        body += "line " + std::to_string(line) + " of a body that arrives in many chunks\n";
    return body;
}

class URLSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        local.server().Get("/large", [](const httplib::Request&, httplib::Response& response) {
            // The MIME parameter is sent on purpose: the streaming test expects mimeType to be
            // reported as "video/mp4" without it.
            response.set_content(largeBody(), "video/mp4; codecs=avc1");
        });
        local.server().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            // A 204 with no content, so no data event is expected.
            response.status = 204;
        });
        local.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        local.server().Get("/stalled", [this](const httplib::Request&, httplib::Response&) {
            // Blocks the handler until the server stops, so the client never sees a response head.
            local.stallUntilStopping();
        });
        local.serveStallingBody("/stall-after-burst", 4 * 1024 * 1024);
        // About 67 B/s for six seconds, never stalling.
        local.serveTrickledBody("/trickle", 40, 10, std::chrono::milliseconds(150));
        local.server().Get(
            "/headers", [](const httplib::Request& request, httplib::Response& response) {
                // Echoes the request's Cache-Control header as the body, which lets a test read
                // back what the session sent.
                response.set_content(request.get_header_value("Cache-Control"), "text/plain");
            });
        // Routes must be registered before the server starts.
        local.start();
    }

    std::shared_ptr<URLSessionDataTask> start(const std::string& address) {
        auto task = session->dataTask(address);
        task->resume();
        return task;
    }

    // Declared first so it is destroyed last: the session and its delegate go before the server
    // stops.
    LocalServer local;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // The fixture's session uses the default configuration with the fixture's recorder.
    std::shared_ptr<URLSession> session =
        URLSession::make(net::URLSessionConfiguration::defaultConfiguration(), recorder);
};

TEST_F(URLSessionTest, StreamsTheBodyInChunksBetweenResponseAndCompletion) {
    auto task = start(local.address("/large"));
    ASSERT_TRUE(recorder->waitForCompletion());

    EXPECT_EQ(recorder->sequence(), (std::vector<std::string>{"response", "data", "complete"}));
    EXPECT_TRUE(recorder->allOnDelegateQueue());
    EXPECT_FALSE(recorder->error());
    const auto body = largeBody();
    EXPECT_TRUE(recorder->body() == body);
    const auto response = recorder->response();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(response->mimeType, "video/mp4");
    // Equals the body size because set_content gives the reply a Content-Length.
    EXPECT_EQ(response->expectedContentLength, static_cast<int64_t>(body.size()));
    EXPECT_EQ(task->countOfBytesReceived(), static_cast<int64_t>(body.size()));
    EXPECT_EQ(task->countOfBytesExpectedToReceive(), static_cast<int64_t>(body.size()));
    EXPECT_EQ(task->state(), URLSessionDataTask::State::completed);
}

TEST_F(URLSessionTest, SettlesOnlyOnceTheCompletionHasBeenDelivered) {
    for (const char* path : {"/large", "/empty", "/missing"}) {
        SCOPED_TRACE(path);
        // Both are replaced on each pass so that completed() reflects only this path's task.
        recorder = std::make_shared<Recorder>();
        session = URLSession::make(net::URLSessionConfiguration::defaultConfiguration(), recorder);
        start(local.address(path));
        // Passes only if the completion was delivered before the loop counted as settled.
        ASSERT_TRUE(testsupport::waitUntilSettled());
        EXPECT_TRUE(recorder->completed());
    }
}

TEST_F(URLSessionTest, ReportsEveryStatusAsTheServerSentIt) {
    struct Case {
        const char* path;
        int expectedStatus;
        std::vector<std::string> expectedSequence;
        const char* expectedBody;
    };
    const Case cases[] = {
        {"/missing", 404, {"response", "data", "complete"}, "not here"},
        {"/empty", 204, {"response", "complete"}, ""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        recorder = std::make_shared<Recorder>();
        // A default-constructed configuration.
        session = URLSession::make({}, recorder);
        start(local.address(testCase.path));
        ASSERT_TRUE(recorder->waitForCompletion());
        // A 404 is reported as a normal response, not as an error.
        EXPECT_FALSE(recorder->error()) << "the session leaves judging the status to its user";
        ASSERT_TRUE(recorder->response());
        EXPECT_EQ(recorder->response()->statusCode, testCase.expectedStatus);
        EXPECT_EQ(recorder->sequence(), testCase.expectedSequence);
        EXPECT_EQ(recorder->body(), testCase.expectedBody);
    }
}

TEST_F(URLSessionTest, FetchesOnlyHttpAndHttps) {
    for (const std::string address :
         {"file:///etc/hostname", "ftp://127.0.0.1/clip.mp4", "gopher://127.0.0.1/clip.mp4"}) {
        SCOPED_TRACE(address);
        recorder = std::make_shared<Recorder>();
        session = URLSession::make({}, recorder);
        start(address);
        ASSERT_TRUE(recorder->waitForCompletion());
        // No response or data event: the request fails before any transfer, and only the
        // completion is delivered.
        EXPECT_EQ(recorder->sequence(), std::vector<std::string>{"complete"});
        ASSERT_TRUE(recorder->error());
        EXPECT_EQ(recorder->error()->domain, net::transportErrorDomain);
    }
}

// Waits, without running the main queue where the delegate hears of it, until the task's
// transfer has ended.
bool transferEnded(const URLSessionDataTask& task) {
    // Spins with yield instead of running the main loop, so the delegate callbacks stay queued
    // while the transfer itself finishes; false after 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (task.state() != URLSessionDataTask::State::completed) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(URLSessionTest, CancellingEndsTheTaskWithCancellation) {
    enum class Start { never, resume, resumeAndLetTheTransferEnd };
    struct Case {
        const char* name;
        const char* path;
        Start start;
        URLSessionDataDelegate::ResponseDisposition disposition;
    };
    const Case cases[] = {
        {"while waiting for the server", "/stalled", Start::resume,
         URLSessionDataDelegate::ResponseDisposition::allow},
        {"before it started", "/large", Start::never,
         URLSessionDataDelegate::ResponseDisposition::allow},
        {"by refusing the response", "/large", Start::resume,
         URLSessionDataDelegate::ResponseDisposition::cancel},
        // The delegate hears of the response only after the whole body has arrived.
        {"by refusing the response after the transfer ended", "/ok",
         Start::resumeAndLetTheTransferEnd, URLSessionDataDelegate::ResponseDisposition::cancel},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        recorder = std::make_shared<Recorder>();
        recorder->disposition = testCase.disposition;
        session = URLSession::make({}, recorder);
        auto task = session->dataTask(local.address(testCase.path));
        // The "never" case cancels a task that was created but never resumed.
        if (testCase.start != Start::never)
            task->resume();
        if (testCase.start == Start::resumeAndLetTheTransferEnd) {
            // The response callback is still queued here, so the refusal comes after the whole
            // transfer has ended.
            ASSERT_TRUE(transferEnded(*task));
        }
        // Cancel-disposition cases are cancelled only through the Recorder's answer to the
        // response.
        if (testCase.disposition == URLSessionDataDelegate::ResponseDisposition::allow)
            task->cancel();
        ASSERT_TRUE(recorder->waitForCompletion());
        ASSERT_TRUE(recorder->error());
        EXPECT_EQ(recorder->error()->code, URLSessionDataTask::cancelledErrorCode);
        // Holds for every case: a refused response delivers no data.
        EXPECT_TRUE(recorder->body().empty()) << "no chunk after the cancellation";
    }
}

TEST_F(URLSessionTest, GivesUpOnAStallWithATimeOut) {
    net::URLSessionConfiguration configuration;
    // Connect is given 60 seconds, so only the one-second stall limit can end the transfer.
    configuration.timeouts = net::Timeouts{.connectSeconds = 60, .stallSeconds = 1};
    for (const char* path : {"/stalled", "/stall-after-burst"}) {
        SCOPED_TRACE(path);
        recorder = std::make_shared<Recorder>();
        session = URLSession::make(configuration, recorder);
        start(local.address(path));
        ASSERT_TRUE(recorder->waitForCompletion());
        ASSERT_TRUE(recorder->error());
        EXPECT_EQ(recorder->error()->domain, net::transportErrorDomain);
        EXPECT_EQ(recorder->error()->code, CURLE_OPERATION_TIMEDOUT);
    }
}

TEST_F(URLSessionTest, GivesUpOnABodyUnderTheLowSpeedWithATimeOut) {
    net::URLSessionConfiguration configuration;
    configuration.timeouts =
        net::Timeouts{.connectSeconds = 60, .stallSeconds = 60, .lowSpeedSeconds = 1};
    session = URLSession::make(configuration, recorder);
    start(local.address("/trickle"));
    ASSERT_TRUE(recorder->waitForCompletion());
    ASSERT_TRUE(recorder->error());
    EXPECT_EQ(recorder->error()->domain, net::transportErrorDomain);
    EXPECT_EQ(recorder->error()->code, CURLE_OPERATION_TIMEDOUT);
}

TEST_F(URLSessionTest, AskingCachesToReloadSendsNoCacheHeaders) {
    net::URLSessionConfiguration configuration;
    configuration.requestCachePolicy =
        net::URLSessionConfiguration::RequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData;
    session = URLSession::make(configuration, recorder);
    start(local.address("/headers"));
    ASSERT_TRUE(recorder->waitForCompletion());
    // The reload policy makes the session send "Cache-Control: no-cache", which the /headers route
    // echoes.
    EXPECT_EQ(recorder->body(), "no-cache");
}

TEST_F(URLSessionTest, InvalidatingCancelsTasksAndReleasesTheDelegate) {
    start(local.address("/stalled"));
    const std::weak_ptr<Recorder> delegate = recorder;
    // Drops the test's own reference, leaving the session as the only owner.
    recorder.reset();

    session->invalidateAndCancel();
    EXPECT_TRUE(session->isInvalidated());
    EXPECT_TRUE(delegate.expired()) << "the session held the only reference";
    // An invalidated session hands out no new tasks.
    EXPECT_EQ(session->dataTask(local.address("/large")), nullptr);
}

} // namespace
