/*
 * Tests NetworkManager::shared().decodeResponse, which takes a net::Response of status, body and
 * optional transport error, along with a completion that receives either a record or an error. A
 * decoded record reaches the completion only on a later main-queue turn, after work already
 * queued. Every failure shown reaches it before decodeResponse returns, with nothing queued. Only
 * the decoding failures here are also printed to the console, checked through
 * foundation::Console::Capture.
 */
#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"
#include "Varnelo/service/NetworkManager.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"

#include <gtest/gtest.h>
#include <string>

using varnelo::CategoriesResult;
using varnelo::GifContent;
using varnelo::NetworkManager;

namespace {

// calls reveals a completion that runs twice or never.
struct Delivery {
    int calls = 0;
    std::optional<GifContent> page;
    std::optional<foundation::Error> error;
};

// Captures by reference, so the Delivery must outlive every call. The tests keep it alive by
// calling at once or draining within the test.
NetworkManager::Completion<GifContent> recordInto(Delivery& delivery) {
    return [&delivery](std::optional<GifContent> page, std::optional<foundation::Error> error) {
        ++delivery.calls;
        delivery.page = std::move(page);
        delivery.error = std::move(error);
    };
}

} // namespace

TEST(NetworkManager, PassesADecodedRecordOnALaterMainQueueTurn) {
    std::vector<std::string> order;
    // Queued first, so the recorded order shows that the completion waits behind earlier
    // main-queue work.
    dispatch::Queue::main().async([&] { order.push_back("queued before"); });
    Delivery delivery;
    NetworkManager::shared().decodeResponse<GifContent>(
        net::Response{200, R"({"data":[{"id":"x"}]})", std::nullopt},
        [&](std::optional<GifContent> page, std::optional<foundation::Error> error) {
            order.push_back("completion");
            recordInto(delivery)(std::move(page), std::move(error));
        });
    // Nothing has been delivered yet, so the success path does not call the completion
    // synchronously.
    EXPECT_EQ(delivery.calls, 0);
    dispatch::mainloop::drain();
    EXPECT_EQ(order, (std::vector<std::string>{"queued before", "completion"}));
    ASSERT_EQ(delivery.calls, 1);
    EXPECT_FALSE(delivery.error);
    EXPECT_EQ(delivery.page, (GifContent{.data = std::vector{varnelo::Content{.id = "x"}}}));
}

TEST(NetworkManager, ReportsFailuresAtOnce) {
    const foundation::Error refused{net::transportErrorDomain, 7, "Couldn't connect to server"};
    struct Case {
        std::string name;
        net::Response response;
        foundation::Error error;
        bool printed;
    };
    // A transport error wins over a 200 status and a partial body. Statuses 401 and 404 give
    // statusErrorDomain errors whose code is the status, even when the body, such as "{}", would
    // decode. Only the decoding failure is printed.
    const std::vector<Case> cases = {
        {"transport error", {0, "", refused}, refused, false},
        {"transport error with a partial body", {200, R"({"data":[)", refused}, refused, false},
        {"unauthorized",
         {401, R"({"meta":{"status":401}})", std::nullopt},
         {net::statusErrorDomain, 401, "The service answered with HTTP status 401."},
         false},
        {"not found with an empty object",
         {404, "{}", std::nullopt},
         {net::statusErrorDomain, 404, "The service answered with HTTP status 404."},
         false},
        {"wrong shape",
         {200, R"({"meta":[]})", std::nullopt},
         {std::string(varnelo::jsonDecodingErrorDomain), 0,
          "$.meta: expected an object, found an array"},
         true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        foundation::Console::Capture console;
        Delivery delivery;
        NetworkManager::shared().decodeResponse<GifContent>(test.response, recordInto(delivery));
        ASSERT_EQ(delivery.calls, 1);
        EXPECT_FALSE(delivery.page);
        EXPECT_EQ(delivery.error, test.error);
        EXPECT_EQ(console.lines(),
                  test.printed ? std::vector{test.error.description} : std::vector<std::string>{});
        // drain returning 0 shows that the failure left no main-queue work behind.
        EXPECT_EQ(dispatch::mainloop::drain(), 0);
    }
}

// A category without name_encoded fails the whole answer with the path of the missing key. That
// description is printed once and is also passed to the completion.
TEST(NetworkManager, FailsACategoriesAnswerMissingARequiredKey) {
    foundation::Console::Capture console;
    int calls = 0;
    NetworkManager::shared().decodeResponse<CategoriesResult>(
        net::Response{200, R"({"data":[{"name":"Cats"}]})", std::nullopt},
        [&](std::optional<CategoriesResult> result, std::optional<foundation::Error> error) {
            ++calls;
            EXPECT_FALSE(result);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->description, "$.data[0].name_encoded: required key is missing");
        });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"$.data[0].name_encoded: required key is missing"});
}
