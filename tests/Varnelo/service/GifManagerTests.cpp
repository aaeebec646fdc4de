/*
 * Drives the GifManager client, through the servicetest helpers, against a RecordingServer. The
 * server answers each path with a set status and body and records every request target. The
 * fixture points VARNELO_SERVICE_URL at that server and sets a known API key, so tests can check
 * the exact address each request builds, including query encoding, limits and offsets. Other tests
 * fix how answers are delivered: decoded results arrive on the main thread, and each request kind
 * has its own rule for missing lists, failed statuses, undecodable bodies and an unreachable or
 * unparsable service address. Where decoding errors are printed, the key must not appear in them.
 */
#include "RecordingServer.h"
#include "ServiceClientSupport.h"
#include "Varnelo/service/GifManager.h"
#include "Varnelo/service/JsonCoding.h"
#include "foundation/Console.h"
#include "net/Response.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using servicetest::Received;
using varnelo::ApiEndPoint;
using varnelo::FetchMode;

namespace {

// A one-item page with full pagination and meta; its id and response_id are checked after
// delivery.
const std::string pageBody =
    R"({"data":[{"id":"a1","title":"Loop"}],"pagination":{"total_count":1,"count":1,"offset":0},)"
    R"("meta":{"status":200,"msg":"OK","response_id":"r1"}})";
const std::string categoriesBody = R"({"data":[{"name":"Cats","name_encoded":"cats"}]})";
const std::string termsBody = R"({"data":["cats","dogs"]})";
// Tags arrive as objects with a name, but the client hands back just the names, giving
// {"cat","cats"}.
const std::string tagsBody = R"({"data":[{"name":"cat"},{"name":"cats"}]})";

const std::vector<std::string> allPaths = {"/v1/gifs/trending", "/v1/gifs/search",
                                           "/v1/gifs/search/tags", "/v1/gifs/categories",
                                           "/v1/trending/searches"};

// The service is a local server; the key is a known one, so tests can look for it.
class GifManagerTest : public ::testing::Test {
protected:
    void answerSoundly() {
        server.answer("/v1/gifs/trending", 200, pageBody);
        server.answer("/v1/gifs/search", 200, pageBody);
        server.answer("/v1/gifs/search/tags", 200, tagsBody);
        server.answer("/v1/gifs/categories", 200, categoriesBody);
        server.answer("/v1/trending/searches", 200, termsBody);
    }
    // Gives every path the same status and body, so one failure case reaches all request kinds at
    // once.
    void answerEverywhere(int status, const std::string& body) {
        for (const auto& path : allPaths)
            server.answer(path, status, body);
    }

    servicetest::RecordingServer server;
    // Declared after server, so the base URL exists when the variable is set; members are built in
    // declaration order.
    testsupport::ScopedEnv serviceUrl{"VARNELO_SERVICE_URL", server.baseUrl()};
    testsupport::ScopedEnv apiKey{"VARNELO_API_KEY", servicetest::testApiKey};
};

} // namespace

// The enum's numbers are fixed: tranding is 0, search 1 and trendingTerms 5. FetchMode::trending
// is the same value as tranding, and the type is one byte wide.
TEST(ApiEndPoint, KeepsTheServiceOrderAndTheTrendingAlias) {
    EXPECT_EQ(static_cast<int>(ApiEndPoint::tranding), 0);
    EXPECT_EQ(static_cast<int>(ApiEndPoint::search), 1);
    EXPECT_EQ(static_cast<int>(ApiEndPoint::trendingTerms), 5);
    EXPECT_EQ(FetchMode::trending, ApiEndPoint::tranding);
    EXPECT_EQ(sizeof(FetchMode), 1u);
}

TEST_F(GifManagerTest, SendsEachRequestToItsAddress) {
    answerSoundly();
    const std::string key = servicetest::testApiKey;
    struct Case {
        std::string name;
        std::function<void(const servicetest::ReceivedPtr&)> request;
        std::string target;
    };
    // Trending sends limit=30 and the offset as given, even a negative one, and ignores any query.
    // Search sends the percent-encoded query first, then limit=85 and no offset. Tags are
    // lower-cased, non-ASCII letters such as É included, and sent with limit=15. Categories and
    // trending terms send only the key. Encoding reserved characters, such as = as %3D and & as
    // %26, keeps search text from adding query keys of its own.
    const std::vector<Case> cases = {
        {"trending at 0",
         [](auto& received) {
             servicetest::fetchPage(std::nullopt, FetchMode::trending, 0, received);
         },
         "/v1/gifs/trending?api_key=" + key + "&limit=30&offset=0&rating=g"},
        {"trending at 60 ignores a query",
         [](auto& received) {
             servicetest::fetchPage("cats", ApiEndPoint::tranding, 60, received);
         },
         "/v1/gifs/trending?api_key=" + key + "&limit=30&offset=60&rating=g"},
        {"trending at a negative offset",
         [](auto& received) {
             servicetest::fetchPage(std::nullopt, ApiEndPoint::tranding, -30, received);
         },
         "/v1/gifs/trending?api_key=" + key + "&limit=30&offset=-30&rating=g"},
        {"search keeps case and sends no offset",
         [](auto& received) {
             servicetest::fetchPage("Funny Cats", ApiEndPoint::search, 30, received);
         },
         "/v1/gifs/search?q=Funny%20Cats&api_key=" + key + "&limit=85"},
        {"search encodes every reserved and non-ASCII character",
         [](auto& received) {
             servicetest::fetchPage("café & co", ApiEndPoint::search, 0, received);
         },
         "/v1/gifs/search?q=caf%C3%A9%20%26%20co&api_key=" + key + "&limit=85"},
        {"search text cannot add a query key",
         [](auto& received) {
             servicetest::fetchPage("a=b&limit=1#x+y", ApiEndPoint::search, 0, received);
         },
         "/v1/gifs/search?q=a%3Db%26limit%3D1%23x%2By&api_key=" + key + "&limit=85"},
        {"empty search",
         [](auto& received) { servicetest::fetchPage("", ApiEndPoint::search, 0, received); },
         "/v1/gifs/search?q=&api_key=" + key + "&limit=85"},
        {"tags lower-cased, Unicode included",
         [](auto& received) { servicetest::searchTags("Café & Co ÉTÉ", received); },
         "/v1/gifs/search/tags?q=caf%C3%A9%20%26%20co%20%C3%A9t%C3%A9&api_key=" + key +
             "&limit=15"},
        {"categories", [](auto& received) { servicetest::categories(received); },
         "/v1/gifs/categories?api_key=" + key},
        {"trending terms", [](auto& received) { servicetest::trendingSearches(received); },
         "/v1/trending/searches?api_key=" + key},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Counting targets before each request lets the check pick out the single request this
        // case sent.
        const auto before = server.targets().size();
        auto received = std::make_shared<Received>();
        test.request(received);
        ASSERT_TRUE(servicetest::waitForCalls(*received, 1));
        EXPECT_FALSE(received->offMainThread);
        const auto targets = server.targets();
        ASSERT_EQ(targets.size(), before + 1);
        EXPECT_EQ(targets.back(), test.target);
    }
}

// Four different requests share one Received, and all four callbacks are awaited before any result
// is checked.
TEST_F(GifManagerTest, DeliversDecodedAnswersOnTheMainQueue) {
    answerSoundly();
    auto received = std::make_shared<Received>();
    servicetest::fetchPage(std::nullopt, ApiEndPoint::tranding, 0, received);
    servicetest::searchTags("cat", received);
    servicetest::categories(received);
    servicetest::trendingSearches(received);
    ASSERT_TRUE(servicetest::waitForCalls(*received, 4));
    EXPECT_FALSE(received->offMainThread);

    EXPECT_FALSE(received->error);
    ASSERT_TRUE(received->page && received->page->data);
    ASSERT_EQ(received->page->data->size(), 1u);
    EXPECT_EQ(received->page->data->front().id, "a1");
    EXPECT_EQ(received->page->meta->responseID, "r1");
    EXPECT_EQ(received->tags, (std::vector<std::string>{"cat", "cats"}));
    ASSERT_TRUE(received->categories);
    EXPECT_EQ(*received->categories, (std::vector{varnelo::Category{"Cats", "cats"}}));
    EXPECT_EQ(received->terms, (std::vector<std::string>{"cats", "dogs"}));
}

// Every body lacks data, so each request kind shows its own rule. Search gives an empty page and
// no error. Tags with an empty data list give an empty list. Trending terms call back with no list
// at all.
TEST_F(GifManagerTest, AnswersWithoutListsFollowEachRequestsRule) {
    answerEverywhere(200, "{}");
    server.answer("/v1/gifs/search/tags", 200, R"({"data":[]})");
    auto received = std::make_shared<Received>();
    servicetest::fetchPage("x", ApiEndPoint::search, 0, received);
    servicetest::searchTags("x", received);
    servicetest::trendingSearches(received);
    ASSERT_TRUE(servicetest::waitForCalls(*received, 3));
    EXPECT_EQ(received->page, varnelo::GifContent{});
    EXPECT_FALSE(received->error);
    EXPECT_EQ(received->tags, std::vector<std::string>{});
    EXPECT_EQ(received->terms, std::nullopt);

    // Suggestions without "data" call nothing back.
    auto untouched = std::make_shared<Received>();
    // Only the tags answer changes; the other paths keep answering "{}".
    server.answer("/v1/gifs/search/tags", 200, "{}");
    servicetest::searchTags("x", untouched);
    // No callback is expected, so the main loop runs until the server has seen a fourth request
    // (the three above plus this one). The wait for settled work then gives any stray callback a
    // chance to show up before the count is checked.
    ASSERT_TRUE(dispatch::mainloop::runUntil([&] { return server.targets().size() == 4; }));
    testsupport::waitUntilSettled();
    EXPECT_EQ(untouched->calls, 0);
}

// Every request kind meets the same failure at once. Only page fetches report an error with a
// domain and code. Categories and terms call back with no list, and tag suggestions never call
// back. An errorCode of -1 leaves the code unchecked.
TEST_F(GifManagerTest, ReportsFailuresByEachRequestsRule) {
    struct Case {
        std::string name;
        int status;
        std::string body;
        bool serviceDown;
        std::string errorDomain;
        int errorCode;
        std::string decodingError; // the printed line, when the body did not decode
    };
    const std::vector<Case> cases = {
        {"unauthorized", 401, R"({"meta":{"status":401,"msg":"Unauthorized"}})", false,
         net::statusErrorDomain, 401, ""},
        {"server error", 500, R"({"data":[]})", false, net::statusErrorDomain, 500, ""},
        {"not JSON", 200, "<html>busy</html>", false, std::string(varnelo::jsonDecodingErrorDomain),
         0, "$: not valid JSON: "},
        {"wrong shape", 200, R"({"data":5})", false, std::string(varnelo::jsonDecodingErrorDomain),
         0, "$.data: expected an array, found a number"},
        {"nobody listening", 200, "", true, net::transportErrorDomain, -1, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        answerEverywhere(test.status, test.body);
        std::optional<testsupport::ScopedEnv> downService;
        // The transport case points the service at an unused loopback port. The override is held
        // in an optional declared inside the loop, so it ends with this iteration.
        if (test.serviceDown)
            downService.emplace("VARNELO_SERVICE_URL",
                                "http://127.0.0.1:" +
                                    std::to_string(testsupport::unusedLoopbackPort()));
        // Console output is captured from here, so the lines checked below come only from these
        // four requests.
        foundation::Console::Capture console;
        const auto before = server.targets().size();

        auto page = std::make_shared<Received>();
        auto lists = std::make_shared<Received>();
        auto tags = std::make_shared<Received>();
        servicetest::searchTags("cat", tags);
        servicetest::fetchPage("cat", ApiEndPoint::search, 0, page);
        servicetest::categories(lists);
        servicetest::trendingSearches(lists);
        ASSERT_TRUE(servicetest::waitForCalls(*page, 1));
        ASSERT_TRUE(servicetest::waitForCalls(*lists, 2));
        // The tags request never calls back, so this waits for remaining work to finish rather
        // than for a callback.
        testsupport::waitUntilSettled();

        EXPECT_FALSE(page->page);
        ASSERT_TRUE(page->error);
        EXPECT_EQ(page->error->domain, test.errorDomain);
        if (test.errorCode >= 0) {
            EXPECT_EQ(page->error->code, test.errorCode);
        }
        EXPECT_EQ(lists->categories, std::nullopt);
        EXPECT_EQ(lists->terms, std::nullopt);
        EXPECT_EQ(tags->calls, 0);
        EXPECT_FALSE(page->offMainThread || lists->offMainThread);
        // Each of the four requests reaches the recording server unless the service has been
        // pointed elsewhere.
        EXPECT_EQ(server.targets().size(), before + (test.serviceDown ? 0 : 4));

        const auto lines = console.lines();
        // Status and transport failures print nothing. A decoding failure prints one line per
        // request, four in all. Each line begins like the page error's description, and none
        // contains the API key.
        if (test.decodingError.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_EQ(lines.size(), 4u);
            EXPECT_EQ(page->error->description.rfind(test.decodingError, 0), 0u)
                << page->error->description;
            for (const auto& line : lines) {
                EXPECT_EQ(line.rfind(test.decodingError, 0), 0u) << line;
                EXPECT_EQ(line.find(servicetest::testApiKey), std::string::npos);
            }
        }
    }
}

// Only trending and search fetch a page. A search without a query, and every other mode, neither
// sends a request nor calls back.
TEST_F(GifManagerTest, FetchSendsNothingForOtherModesOrASearchWithoutQuery) {
    answerSoundly();
    auto received = std::make_shared<Received>();
    servicetest::fetchPage(std::nullopt, ApiEndPoint::search, 0, received);
    for (const auto mode : {ApiEndPoint::feed, ApiEndPoint::autoComplete, ApiEndPoint::categories,
                            ApiEndPoint::trendingTerms})
        servicetest::fetchPage("cats", mode, 0, received);
    testsupport::waitUntilSettled();
    EXPECT_EQ(received->calls, 0);
    EXPECT_TRUE(server.targets().empty());
}

TEST_F(GifManagerTest, SendsNothingWhenTheAddressDoesNotParse) {
    answerSoundly();
    // A blank in the service address leaves every address unparsable. It stays set until the
    // test ends, since the page fetches read it later, on the background queue.
    testsupport::ScopedEnv unparsable("VARNELO_SERVICE_URL", server.baseUrl() + "/a b");
    foundation::Console::Capture console;
    auto received = std::make_shared<Received>();
    servicetest::fetchPage(std::nullopt, ApiEndPoint::tranding, 0, received);
    servicetest::fetchPage("cats", ApiEndPoint::search, 0, received);
    servicetest::searchTags("cats", received);
    servicetest::categories(received);
    servicetest::trendingSearches(received);
    testsupport::waitUntilSettled();
    EXPECT_EQ(received->calls, 0);
    EXPECT_TRUE(server.targets().empty());
    // Nothing is printed either; an address that does not parse is dropped silently.
    EXPECT_TRUE(console.lines().empty());
}
