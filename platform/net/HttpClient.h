#pragma once

#include "dispatch/Queue.h"
#include "net/Response.h"

#include <functional>
#include <string>

namespace net {

// GETs of complete addresses (no parameters, headers or body added), answered on the queue the
// caller names. Only http and https are fetched, also across redirects; every request follows
// net::defaultTimeouts() as they stand when it starts. Transfers share connections. Safe to use
// from any thread. Nothing here ever logs an address.
class HttpClient {
public:
    using Completion = std::function<void(Response)>;

    static HttpClient& shared();

    // Starts the GET at once. `completion` runs exactly once, on deliveryQueue, with the final
    // status as the server sent it (callers judge non-2xx) or with a transport error.
    void get(std::string address, dispatch::Queue& deliveryQueue, Completion completion);

private:
    HttpClient() = default;
};

} // namespace net
