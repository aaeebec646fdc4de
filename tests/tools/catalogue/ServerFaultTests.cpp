/*
 * Drives a running catalogue server through queued faults and checks what clients receive. Each
 * test queues faults on the fixture's server with failNext(count, fault), sends requests through
 * get or getJson, and expects the next matching requests to carry the fault and later ones to be
 * sound. Faults aim at API or media requests. The tests check that faults are used in queue order,
 * skip requests of the other target and keyless requests, and are dropped on restart. The last
 * test checks the log the server keeps of API requests.
 */
#include "CatalogueTestSupport.h"

#include <chrono>
#include <functional>
#include <gmock/gmock.h>

namespace catalogue::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Asks for five items, so a sound answer holds exactly five data entries; the tests use that count
// to tell recovery from a fault.
const std::string trendingTarget = "/v1/gifs/trending?api_key=k&limit=5";
const std::string mediaTarget = "/media/vn02card/original.mp4";

using CatalogueFaults = ServerTest;

TEST_F(CatalogueFaults, ApiFaultsAnswerTheNextRequestsThenTheServerRecovers) {
    struct Case {
        std::string name;
        Fault fault;
        int status;
        std::function<void(const std::string& body)> checkBody;
    };
    const Case cases[] = {
        {"status", Fault::httpStatus(503), 503,
         [](const std::string& body) {
             // A status fault still sends a JSON body whose meta block repeats the status and
             // carries a string response_id.
             const json parsed = json::parse(body);
             EXPECT_EQ(parsed.at("meta").at("status"), 503);
             EXPECT_TRUE(parsed.at("meta").at("response_id").is_string());
         }},
        {"malformed", Fault::malformedBody(), 200,
         [](const std::string& body) { EXPECT_FALSE(json::accept(body)); }},
        {"wrong type", Fault::wrongTypedBody(), 200,
         [](const std::string& body) {
             // Compared after parsing, so spacing in the served text does not matter; the media
             // test below compares the raw text instead.
             EXPECT_EQ(json::parse(body), json::parse(R"({"data":5})"));
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Two faults are queued, so both attempts below see the fault and the request after the
        // loop must get all five items.
        server.failNext(2, test.fault);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto result = get(trendingTarget);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, test.status);
            test.checkBody(result->body);
        }
        EXPECT_EQ(getJson(trendingTarget).at("data").size(), 5u);
    }
}

TEST_F(CatalogueFaults, DelayedAnswersComeLateAndWhole) {
    // In seconds; the measured wait must be at least this long and the body must still arrive
    // whole.
    const double delay = 0.3;
    for (const auto target : {Fault::Target::api, Fault::Target::media}) {
        const std::string path = target == Fault::Target::api ? trendingTarget : mediaTarget;
        SCOPED_TRACE(path);
        server.failNext(1, Fault::delay(delay, target));
        const auto start = Clock::now();
        const auto result = get(path);
        const std::chrono::duration<double> waited = Clock::now() - start;
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_GE(waited.count(), delay);
        if (target == Fault::Target::media)
            EXPECT_TRUE(result->body ==
                        fileContents(catalogueFolder() / "media/vn02card/original.mp4"));
        else
            EXPECT_EQ(json::parse(result->body).at("data").size(), 5u);
    }
}

TEST_F(CatalogueFaults, MediaFaultsAnswerTheNextMediaRequests) {
    const std::string whole = fileContents(catalogueFolder() / "media/vn02card/original.mp4");

    server.failNext(1, Fault::httpStatus(404, Fault::Target::media));
    auto result = get(mediaTarget);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);

    server.failNext(1, Fault::wrongTypedBody(Fault::Target::media));
    result = get(mediaTarget);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, R"({"data": 5})");

    // The transfer breaks off: the client never gets the whole file.
    server.failNext(1, Fault::malformedBody(Fault::Target::media));
    result = get(mediaTarget);
    // Both outcomes are accepted because a cut transfer may show up as a failed request or as a
    // truncated body.
    EXPECT_TRUE(!result || result->body.size() < whole.size());

    // The single queued fault is used up, so this request gets the whole file again.
    result = get(mediaTarget);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->body == whole);
}

TEST_F(CatalogueFaults, FaultsKeepToTheirTargetAndTheirOrder) {
    server.failNext(1, Fault::httpStatus(500));
    server.failNext(1, Fault::wrongTypedBody());

    // Both queued faults target the API by default, so this media request passes untouched and
    // leaves them queued.
    auto media = get(mediaTarget);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->status, 200);

    // A refused request answers no fault.
    auto refused = get("/v1/gifs/trending");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);

    auto first = get(trendingTarget);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 500);
    // The second fault goes to the next API request whatever its endpoint, here categories rather
    // than trending.
    auto second = get("/v1/gifs/categories?api_key=k");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, R"({"data": 5})");
    EXPECT_EQ(getJson(trendingTarget).at("data").size(), 5u);
}

TEST_F(CatalogueFaults, StoppingDropsPendingFaults) {
    // None of the three faults is used before the restart, so a sound first answer shows that
    // stopping discarded them.
    server.failNext(3, Fault::httpStatus(500));
    server.stop();
    ASSERT_TRUE(server.start(catalogueFolder()).ok());
    EXPECT_EQ(getJson(trendingTarget).at("data").size(), 5u);
}

TEST_F(CatalogueFaults, AShortPageKeepsTheFirstItemsOfTheSoundAnswer) {
    const auto whole = getJson(trendingTarget);
    // Keeps two items: the ids must equal the first two of the sound page, count drops to 2, and
    // total_count stays as in the sound answer.
    server.failNext(1, Fault::shortPage(2));
    const auto shortened = getJson(trendingTarget);
    ASSERT_EQ(idsOf(shortened).size(), 2u);
    EXPECT_EQ(idsOf(shortened), (std::vector<std::string>{idsOf(whole)[0], idsOf(whole)[1]}));
    EXPECT_EQ(shortened.at("pagination").at("count"), 2);
    EXPECT_EQ(shortened.at("pagination").at("total_count"),
              whole.at("pagination").at("total_count"));
    // A count of zero keeps no item; media requests ignore the fault.
    server.failNext(1, Fault::shortPage(0));
    EXPECT_TRUE(getJson(trendingTarget).at("data").empty());
    // Built field by field because it must target media; the media request still gets 200, and the
    // API call after it still gets all five items.
    server.failNext(1, Fault{Fault::Kind::shortPage, Fault::Target::media, 200, 0, 1});
    const auto media = get(mediaTarget);
    ASSERT_TRUE(media);
    EXPECT_EQ(media->status, 200);
    EXPECT_EQ(getJson(trendingTarget).at("data").size(), 5u);
}

TEST_F(CatalogueFaults, TheLogListsEveryApiRequestInOrderWithItsQuery) {
    EXPECT_TRUE(server.apiRequests().empty());
    // The faulted request is still logged, the media request is not, and the keyless categories
    // request is, so the log holds three entries.
    server.failNext(1, Fault::httpStatus(500));
    ASSERT_TRUE(get(trendingTarget));
    ASSERT_TRUE(get("/v1/gifs/search?api_key=k&q=happy%20cats"));
    ASSERT_TRUE(get(mediaTarget));
    ASSERT_TRUE(get("/v1/gifs/categories"));
    const auto log = server.apiRequests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].path, "/v1/gifs/trending");
    EXPECT_EQ(log[0].params,
              (std::multimap<std::string, std::string>{{"api_key", "k"}, {"limit", "5"}}));
    EXPECT_EQ(log[1].path, "/v1/gifs/search");
    // The query value is logged decoded: happy%20cats becomes happy cats.
    EXPECT_EQ(log[1].params.find("q")->second, "happy cats");
    EXPECT_EQ(log[2].path, "/v1/gifs/categories");
    EXPECT_TRUE(log[2].params.empty());

    // Restarting empties the log.
    server.stop();
    ASSERT_TRUE(server.start(catalogueFolder()).ok());
    EXPECT_TRUE(server.apiRequests().empty());
}

} // namespace
} // namespace catalogue::testing
