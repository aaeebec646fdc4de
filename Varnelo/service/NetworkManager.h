#pragma once

#include "foundation/Error.h"
#include "net/Response.h"

#include <functional>
#include <optional>

namespace varnelo {

// The one step every answer of the GIF service passes through: it turns a delivered response
// into a record or an error. Process-wide, made on first use from any thread; no state.
class NetworkManager {
public:
    template <class Record>
    using Completion = std::function<void(std::optional<Record>, std::optional<foundation::Error>)>;

    static NetworkManager& shared();

    // Call on the main queue. A transport error, or an answer whose status is not 2xx, calls
    // the completion at once with (no record, that error). A body that does not decode as
    // the record prints the decoding error's description as one console line and calls the
    // completion at once with (no record, the error). A decoded record reaches the completion
    // on a later turn of the main queue, with no error.
    // Records: GifContent, SearchSuggestion, CategoriesResult, TrendingSearch.
    template <class Record>
    void decodeResponse(const net::Response& response, Completion<Record> completion);

    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

private:
    NetworkManager() = default;
};

} // namespace varnelo
