#pragma once

#include "foundation/Error.h"
#include "net/ReadLimit.h"

#include <optional>
#include <string>

namespace net {

// Reads the whole body of an http or https address, blocking the calling thread until it is
// complete or has failed. Redirects are followed to http and https only; net::defaultTimeouts()
// bound the wait for the connection, for each next byte and for a body arriving slower than their
// low speed, never the whole body. Fails with a transport error (refused scheme, time-out, a body
// shorter than announced or cut off) or, for an answer whose status is not 2xx, with
// statusErrorDomain and the status as the code. Local files are not read here: callers that mean
// a file read it through foundation. With a limit, a longer body fails as ReadLimit says; without
// one, a body of any length is read.
[[nodiscard]] foundation::Expected<std::string>
readContents(const std::string& address, std::optional<ReadLimit> limit = std::nullopt);

} // namespace net
