/*
 * Wraps the four GifManager requests so that each completion copies its result into a shared
 * Received and then calls arrived(), and lets a test pump the main loop until enough completions
 * have come in. Each completion captures the ReceivedPtr by value, which keeps the record alive
 * however late the answer lands.
 */
#include "ServiceClientSupport.h"

#include "Varnelo/service/GifManager.h"
#include "support/TestSupport.h"

namespace servicetest {

// Of the four, only the page fetch goes through the shared instance; the other three are static
// calls.
void fetchPage(std::optional<std::string> query, varnelo::ApiEndPoint mode, std::int64_t offset,
               const ReceivedPtr& received) {
    varnelo::GifManager::shared().fetch(std::move(query), mode, offset,
                                        [received](std::optional<varnelo::GifContent> page,
                                                   std::optional<foundation::Error> error) {
                                            received->page = std::move(page);
                                            received->error = std::move(error);
                                            // arrived() comes after the fields are written, so
                                            // once waitForCalls sees the count, the results above
                                            // are already in place.
                                            received->arrived();
                                        });
}

void searchTags(const std::string& query, const ReceivedPtr& received) {
    varnelo::GifManager::getSearchTags(query, [received](std::vector<std::string> names) {
        received->tags = std::move(names);
        received->arrived();
    });
}

void categories(const ReceivedPtr& received) {
    varnelo::GifManager::getCategories(
        [received](std::optional<std::vector<varnelo::Category>> list) {
            received->categories = std::move(list);
            received->arrived();
        });
}

void trendingSearches(const ReceivedPtr& received) {
    varnelo::GifManager::getTrendingSearches(
        [received](std::optional<std::vector<std::string>> terms) {
            received->terms = std::move(terms);
            received->arrived();
        });
}

// Passes back runUntil's result. The predicate rereads the atomic count on each turn, and
// testsupport::hangCeiling is the limit given.
bool waitForCalls(const Received& received, int count) {
    return dispatch::mainloop::runUntil([&] { return received.calls >= count; },
                                        testsupport::hangCeiling);
}

} // namespace servicetest
