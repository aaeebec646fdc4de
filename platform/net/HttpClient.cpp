#include "net/HttpClient.h"

#include "net/TransferEngine.h"

namespace net {

HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

void HttpClient::get(std::string address, dispatch::Queue& deliveryQueue, Completion completion) {
    // Holding the queue keeps a labelled queue alive until its answer is delivered.
    detail::TransferEngine::shared().submit(
        std::move(address), defaultTimeouts(), std::nullopt,
        [queue = deliveryQueue.shared_from_this(),
         completion = std::move(completion)](Response response) mutable {
            queue->async(
                [completion = std::move(completion), response = std::move(response)]() mutable {
                    completion(std::move(response));
                });
        });
}

} // namespace net
