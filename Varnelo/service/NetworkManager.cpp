/*
 * Turns a delivered service response into a decoded record or an error for the caller's
 * completion. The checks run in order: transport error, then HTTP status, then JSON decoding. Each
 * failure reaches the completion synchronously; only a decoded record is posted to a later
 * main-queue turn. The template is instantiated explicitly at the end for the four answer records,
 * so any other record needs its own instantiation line there.
 */
#include "Varnelo/service/NetworkManager.h"

#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/GifContent.h"
#include "Varnelo/service/JsonCoding.h"
#include "Varnelo/service/SearchSuggestion.h"
#include "Varnelo/service/TrendingSearch.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"

#include <string>
#include <utility>

namespace varnelo {
namespace {

// Accepts 200 through 299: 204 passes, 304 fails.
bool isSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

// The status doubles as the error code, so callers can tell an HTTP refusal from a transport or
// decoding error.
foundation::Error statusError(int status) {
    return {net::statusErrorDomain, status,
            "The service answered with HTTP status " + std::to_string(status) + "."};
}

} // namespace

// A function-local static, so the first use from any thread constructs it exactly once.
NetworkManager& NetworkManager::shared() {
    static NetworkManager manager;
    return manager;
}

template <class Record>
void NetworkManager::decodeResponse(const net::Response& response, Completion<Record> completion) {
    if (response.error) {
        completion(std::nullopt, response.error);
        return;
    }
    // An error page must not pass for an answer: every field of a page is optional, so almost
    // any JSON object would decode as an empty one.
    if (!isSuccessStatus(response.statusCode)) {
        completion(std::nullopt, statusError(response.statusCode));
        return;
    }
    auto decoded = decodeJson<Record>(response.body);
    if (!decoded) {
        foundation::print(decoded.error().description);
        completion(std::nullopt, decoded.error());
        return;
    }
    dispatch::Queue::main().async(
        [completion = std::move(completion), record = std::move(decoded).value()]() mutable {
            completion(std::move(record), std::nullopt);
        });
}

template void NetworkManager::decodeResponse<GifContent>(const net::Response&,
                                                         Completion<GifContent>);
template void NetworkManager::decodeResponse<SearchSuggestion>(const net::Response&,
                                                               Completion<SearchSuggestion>);
template void NetworkManager::decodeResponse<CategoriesResult>(const net::Response&,
                                                               Completion<CategoriesResult>);
template void NetworkManager::decodeResponse<TrendingSearch>(const net::Response&,
                                                             Completion<TrendingSearch>);

} // namespace varnelo
