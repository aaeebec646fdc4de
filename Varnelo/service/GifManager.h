#pragma once

#include "Varnelo/service/ApiEndPoint.h"
#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/GifContent.h"
#include "foundation/Error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnelo {

// The client of the GIF service: pages of items, tag suggestions, categories and trending
// search terms. Each request builds one address from the service's scheme and host
// (VARNELO_SERVICE_URL) and key (VARNELO_API_KEY), with every query value percent-encoded,
// sends one GET and decodes the answer through NetworkManager. Completions run on the main
// queue, at most once. A request whose address does not parse sends nothing and calls
// nothing. The client keeps no state: no paging position, cache, retry or cancellation.
class GifManager {
public:
    using FetchCompletion =
        std::function<void(std::optional<GifContent>, std::optional<foundation::Error>)>;
    using SearchTagsCompletion = std::function<void(std::vector<std::string>)>;
    using CategoriesCompletion = std::function<void(std::optional<std::vector<Category>>)>;
    using TrendingSearchesCompletion = std::function<void(std::optional<std::vector<std::string>>)>;

    // Process-wide, made on first use from any thread.
    static GifManager& shared();

    // Returns at once; the address is built and sent on the global background queue. `tranding`
    // asks for 30 items at `offset`; `search` asks for 85 results for `query` (no offset), and
    // without a query sends nothing. Other modes send nothing. The completion gets (page, no
    // error), or (no page, the transport, status or decoding error).
    void fetch(std::optional<std::string> query, ApiEndPoint mode, std::int64_t offset,
               FetchCompletion completion);

    // Up to 15 suggestions for the query, lower-cased first. Sent from the caller's thread.
    // The completion gets the names in the service's order, and is not called at all when the
    // request fails or the answer has no list.
    static void getSearchTags(const std::string& query, SearchTagsCompletion completion);

    // Sent from the caller's thread. The completion always runs once the answer arrived: with
    // the categories, or with none when the request failed.
    static void getCategories(CategoriesCompletion completion);

    // As getCategories; the list is also absent when the answer has none.
    static void getTrendingSearches(TrendingSearchesCompletion completion);

    GifManager(const GifManager&) = delete;
    GifManager& operator=(const GifManager&) = delete;

private:
    GifManager() = default;

    // The background step of fetch.
    void performFetch(const std::optional<std::string>& query, ApiEndPoint mode,
                      std::int64_t offset, FetchCompletion completion);
};

} // namespace varnelo
