/*
 * Builds the service's request addresses and sends each through the shared HTTP client, decoding
 * the answer with NetworkManager on the main queue. fetch moves to a background queue and calls
 * performFetch, which chooses the address by mode; the three static getters build their address
 * and send it from the calling thread. Everything goes out through send. An empty or unparsable
 * address returns there without sending and without calling the completion, so a caller waiting on
 * it in that case waits forever.
 */
#include "Varnelo/service/GifManager.h"

#include "Varnelo/service/NetworkManager.h"
#include "Varnelo/service/SearchSuggestion.h"
#include "Varnelo/service/TrendingSearch.h"
#include "dispatch/Queue.h"
#include "foundation/Settings.h"
#include "foundation/Url.h"
#include "net/HttpClient.h"

#include <string_view>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <utility>

namespace varnelo {
namespace {

// These are the limit values of the trending, search and tag-suggestion requests, in that order.
constexpr int trendingPageSize = 30;
constexpr int searchPageSize = 85;
constexpr int suggestionCount = 15;

using foundation::percentEncodeQueryValue;

// The service's scheme and host (and port), so every request goes where the settings say and
// over their scheme; the search is no exception.
std::string serviceRoot() {
    std::string root = foundation::Settings::serviceUrl();
    while (!root.empty() && root.back() == '/')
        root.pop_back();
    return root;
}

std::string apiKeyValue() {
    // The key is encoded like every other query value, so reserved characters in it stay inside
    // the api_key value.
    return percentEncodeQueryValue(foundation::Settings::apiKey());
}

// With offset 60 this gives "<root>/v1/gifs/trending?api_key=<key>&limit=30&offset=60&rating=g".
// The offset is passed through unchecked.
std::string trendingAddress(std::int64_t offset) {
    return serviceRoot() + "/v1/gifs/trending?api_key=" + apiKeyValue() +
           "&limit=" + std::to_string(trendingPageSize) + "&offset=" + std::to_string(offset) +
           "&rating=g";
}

// Unlike trending, no offset and no rating are sent, so every search asks for the first 85
// results.
std::string searchAddress(const std::string& query) {
    return serviceRoot() + "/v1/gifs/search?q=" + percentEncodeQueryValue(query) +
           "&api_key=" + apiKeyValue() + "&limit=" + std::to_string(searchPageSize);
}

// Lower-casing is Unicode-aware and the same for every user (the root locale), so "ÉTÉ"
// asks for "été" wherever the app runs.
std::string lowercased(const std::string& text) {
    std::string lower;
    // Goes through icu::UnicodeString because ICU's case mapping works on it. The root locale
    // keeps the result independent of the device's language settings.
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    return lower;
}

std::string searchTagsAddress(const std::string& query) {
    // Only the tag request lower-cases the query; the search query is sent as typed.
    return serviceRoot() + "/v1/gifs/search/tags?q=" + percentEncodeQueryValue(lowercased(query)) +
           "&api_key=" + apiKeyValue() + "&limit=" + std::to_string(suggestionCount);
}

std::string categoriesAddress() {
    return serviceRoot() + "/v1/gifs/categories?api_key=" + apiKeyValue();
}

std::string trendingSearchesAddress() {
    return serviceRoot() + "/v1/trending/searches?api_key=" + apiKeyValue();
}

// The page address for the mode; empty (which does not parse) for modes that ask for nothing.
std::string pageAddress(const std::optional<std::string>& query, ApiEndPoint mode,
                        std::int64_t offset) {
    switch (mode) {
    case ApiEndPoint::tranding:
        return trendingAddress(offset);
    case ApiEndPoint::search:
        // A search with no query yields an empty address, which send drops, so the completion
        // never runs.
        return query ? searchAddress(*query) : std::string();
    case ApiEndPoint::feed:
    case ApiEndPoint::autoComplete:
    case ApiEndPoint::categories:
    case ApiEndPoint::trendingTerms:
        break;
    }
    // Modes with no request reach this empty address, as does any mode the switch does not list.
    return {};
}

// Sends the GET when the address parses; the response arrives on the main queue.
template <class Record>
void send(const std::string& address, NetworkManager::Completion<Record> completion) {
    // Here, and when parsing fails, the completion is never called, so no error reaches the caller
    // for a bad address.
    if (address.empty())
        return;
    const auto url = foundation::Url::parse(address);
    if (!url)
        return;
    // The completion is moved into the response handler, which is the only place it is called.
    net::HttpClient::shared().get(url->absoluteString(), dispatch::Queue::main(),
                                  [completion = std::move(completion)](net::Response response) {
                                      NetworkManager::shared().decodeResponse<Record>(response,
                                                                                      completion);
                                  });
}

} // namespace

GifManager& GifManager::shared() {
    // A function-local static, so it is initialized once even when several threads call this
    // first, and it lives until exit; fetch relies on that when it captures this.
    static GifManager manager;
    return manager;
}

void GifManager::fetch(std::optional<std::string> query, ApiEndPoint mode, std::int64_t offset,
                       FetchCompletion completion) {
    // The shared instance lives for the whole process, so the task may hold `this`.
    dispatch::Queue::global(dispatch::QualityOfService::background)
        .async([this, query = std::move(query), mode, offset,
                completion = std::move(completion)]() mutable {
            // This runs on the background queue, so the address, including reading the settings,
            // is built there, while the answer still arrives through send's main-queue handler.
            performFetch(query, mode, offset, std::move(completion));
        });
}

void GifManager::performFetch(const std::optional<std::string>& query, ApiEndPoint mode,
                              std::int64_t offset, FetchCompletion completion) {
    send<GifContent>(pageAddress(query, mode, offset),
                     [completion = std::move(completion)](std::optional<GifContent> page,
                                                          std::optional<foundation::Error> error) {
                         // Only a page with no error counts as success. A page that arrives with
                         // an error is dropped, and when both are absent the completion gets
                         // (none, none).
                         if (page && !error)
                             completion(std::move(page), std::nullopt);
                         else
                             completion(std::nullopt, std::move(error));
                     });
}

void GifManager::getSearchTags(const std::string& query, SearchTagsCompletion completion) {
    send<SearchSuggestion>(searchTagsAddress(query), [completion = std::move(completion)](
                                                         std::optional<SearchSuggestion> answer,
                                                         std::optional<foundation::Error>) {
        // A failed request, or an answer with no list, returns without calling the completion; an
        // empty list still calls it with no names.
        if (!answer || !answer->data)
            return;
        std::vector<std::string> names;
        names.reserve(answer->data->size());
        // Each name is moved out of the decoded answer, which is discarded once this handler
        // returns.
        for (auto& suggestion : *answer->data)
            names.push_back(std::move(suggestion.name));
        completion(std::move(names));
    });
}

void GifManager::getCategories(CategoriesCompletion completion) {
    send<CategoriesResult>(categoriesAddress(), [completion = std::move(completion)](
                                                    std::optional<CategoriesResult> answer,
                                                    std::optional<foundation::Error>) {
        // Any error is dropped, so the caller learns of a failure only as none.
        if (answer)
            completion(std::move(answer->data));
        else
            completion(std::nullopt);
    });
}

void GifManager::getTrendingSearches(TrendingSearchesCompletion completion) {
    send<TrendingSearch>(trendingSearchesAddress(),
                         [completion = std::move(completion)](std::optional<TrendingSearch> answer,
                                                              std::optional<foundation::Error>) {
                             // None either when the request failed or when the answer carried no
                             // data; the error itself is not passed on.
                             completion(answer ? std::move(answer->data) : std::nullopt);
                         });
}

} // namespace varnelo
