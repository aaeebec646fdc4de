// The client against the demo catalogue's server: the same requests the screens make, over
// real HTTP, decoded into records.
#include "ServiceClientSupport.h"
#include "Varnelo/service/GifManager.h"
#include "Varnelo/service/JsonCoding.h"
#include "catalogue/Server.h"
#include "net/Response.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

using catalogue::Fault;
using servicetest::Received;
using varnelo::ApiEndPoint;

namespace {

// Each test starts its own catalogue server from VARNELO_CATALOGUE_DIR and points
// VARNELO_SERVICE_URL at it for the life of the fixture.
class CatalogueClient : public ::testing::Test {
protected:
    void SetUp() override {
        const auto status = server.start(VARNELO_CATALOGUE_DIR);
        ASSERT_TRUE(status.ok()) << status.error().description;
        // The variable is set only after the server has started, since its base URL is not known
        // before; the optional lets it be built here rather than with the other members.
        serviceUrl.emplace("VARNELO_SERVICE_URL", server.baseUrl());
    }

    // One page fetch, waited for.
    std::shared_ptr<Received> fetch(std::optional<std::string> query, ApiEndPoint mode,
                                    std::int64_t offset) {
        auto received = std::make_shared<Received>();
        servicetest::fetchPage(std::move(query), mode, offset, received);
        // The callback must have come, and on the main thread, which offMainThread records.
        EXPECT_TRUE(servicetest::waitForCalls(*received, 1));
        EXPECT_FALSE(received->offMainThread);
        return received;
    }

    catalogue::Server server;
    std::optional<testsupport::ScopedEnv> serviceUrl;
};

} // namespace

TEST_F(CatalogueClient, PagesThroughTheTrendingFeed) {
    // Two trending pages in a row, at offset 0 and then 30. That step matches the 30 items each
    // page is expected to hold.
    const auto first = fetch(std::nullopt, ApiEndPoint::tranding, 0);
    const auto second = fetch(std::nullopt, ApiEndPoint::tranding, 30);
    for (const auto& received : {first, second}) {
        ASSERT_FALSE(received->error) << received->error->description;
        ASSERT_TRUE(received->page && received->page->data);
        EXPECT_EQ(received->page->data->size(), 30u);
        for (const auto& item : *received->page->data) {
            EXPECT_TRUE(item.id && !item.id->empty());
            ASSERT_TRUE(item.images && item.images->original && item.images->fixedWidth);
            EXPECT_TRUE(item.images->original->mp4);
            EXPECT_TRUE(item.images->fixedWidth->mp4);
        }
    }
    EXPECT_EQ(first->page->pagination->offset, 0);
    EXPECT_EQ(second->page->pagination->offset, 30);
    // Different first ids show that the second request moved on through the feed instead of
    // repeating the first page.
    EXPECT_NE(first->page->data->front().id, second->page->data->front().id);
}

TEST_F(CatalogueClient, SearchesAndListsTermsCategoriesAndSuggestions) {
    const auto search = fetch("test pattern", ApiEndPoint::search, 0);
    ASSERT_TRUE(search->page && search->page->data) << search->error->description;
    EXPECT_FALSE(search->page->data->empty());
    // Search pages hold at most 85 items, the limit the client sends for searches.
    EXPECT_LE(search->page->data->size(), 85u);

    auto lists = std::make_shared<Received>();
    servicetest::categories(lists);
    servicetest::trendingSearches(lists);
    servicetest::searchTags("Re", lists);
    // The three list requests share one Received, so the wait is for three callbacks in any order.
    ASSERT_TRUE(servicetest::waitForCalls(*lists, 3));
    EXPECT_FALSE(lists->offMainThread);
    ASSERT_TRUE(lists->categories);
    EXPECT_FALSE(lists->categories->empty());
    for (const auto& category : *lists->categories)
        EXPECT_FALSE(category.name.empty());
    ASSERT_TRUE(lists->terms);
    EXPECT_FALSE(lists->terms->empty());
    // Only the presence of tags is checked, not their count.
    ASSERT_TRUE(lists->tags);
}

TEST_F(CatalogueClient, TurnsServiceFaultsIntoErrors) {
    struct Case {
        std::string name;
        Fault fault;
        std::string errorDomain;
    };
    const std::vector<Case> cases = {
        {"status 500", Fault::httpStatus(500), net::statusErrorDomain},
        {"status 401", Fault::httpStatus(401), net::statusErrorDomain},
        {"malformed body", Fault::malformedBody(), std::string(varnelo::jsonDecodingErrorDomain)},
        {"wrong-typed body", Fault::wrongTypedBody(),
         std::string(varnelo::jsonDecodingErrorDomain)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The fault is armed before each of the two requests, so both the page fetch and the
        // categories list meet it.
        server.failNext(1, test.fault);
        const auto page = fetch(std::nullopt, ApiEndPoint::tranding, 0);
        EXPECT_FALSE(page->page);
        ASSERT_TRUE(page->error);
        EXPECT_EQ(page->error->domain, test.errorDomain);

        server.failNext(1, test.fault);
        auto lists = std::make_shared<Received>();
        servicetest::categories(lists);
        ASSERT_TRUE(servicetest::waitForCalls(*lists, 1));
        // A failed categories request still calls back, but without a list. The page fetch instead
        // carries an error whose domain follows the fault: the status domain for HTTP statuses,
        // and the JSON decoding domain for bad bodies.
        EXPECT_EQ(lists->categories, std::nullopt);
    }
}

TEST_F(CatalogueClient, ReportsATransportErrorWhenTheServiceIsGone) {
    // With the server stopped nothing answers at the base URL, so the failure is a transport one
    // rather than a status or decoding one.
    server.stop();
    const auto page = fetch(std::nullopt, ApiEndPoint::tranding, 0);
    EXPECT_FALSE(page->page);
    ASSERT_TRUE(page->error);
    EXPECT_EQ(page->error->domain, net::transportErrorDomain);
}
