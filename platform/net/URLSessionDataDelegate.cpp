/*
 * Default delegate events: the response is allowed at once by calling the handler with allow, so
 * the transfer goes on, and chunks and the completion are ignored.
 */
#include "net/URLSessionDataDelegate.h"

namespace net {

void URLSessionDataDelegate::didReceiveResponse(URLSession&, URLSessionDataTask&,
                                                const URLResponse&, DispositionHandler completion) {
    completion(ResponseDisposition::allow);
}

void URLSessionDataDelegate::didReceiveData(URLSession&, URLSessionDataTask&,
                                            std::span<const uint8_t>) {}

void URLSessionDataDelegate::didCompleteWithError(URLSession&, URLSessionDataTask&,
                                                  const std::optional<foundation::Error>&) {}

} // namespace net
