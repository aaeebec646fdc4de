/*
 * Turns the engine's asynchronous answer into a blocking call: it submits the GET, waits on a
 * future for the response, then returns a transport error, a status error or the body, in that
 * order of checks.
 */
#include "net/ReadContents.h"

#include "net/TransferEngine.h"

#include <future>
#include <memory>

namespace net {
namespace {

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

foundation::Error statusError(int status) {
    return {statusErrorDomain, status, "HTTP status " + std::to_string(status)};
}

} // namespace

foundation::Expected<std::string> readContents(const std::string& address,
                                               std::optional<ReadLimit> limit) {
    // Shared, so the engine's thread may still be inside set_value when this thread returns.
    auto answered = std::make_shared<std::promise<Response>>();
    auto answer = answered->get_future();
    detail::TransferEngine::shared().submit(
        address, defaultTimeouts(), limit,
        [answered](Response response) { answered->set_value(std::move(response)); });
    // Blocks this thread until the engine's thread runs the callback, which it does exactly once
    // per submission.
    Response response = answer.get();
    if (response.error)
        return *std::move(response.error);
    // Only a transport failure is checked first; a 404, for example, arrives without error and
    // becomes statusError(404) here.
    if (!isSuccess(response.statusCode))
        return statusError(response.statusCode);
    return std::move(response.body);
}

} // namespace net
