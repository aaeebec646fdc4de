#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "net/ReadLimit.h"

#include <string>

namespace varnelo {

// The whole body at a media address taken from the service's JSON, read on the calling thread.
// Fails like net::readContents (http and https only, a non-2xx status, a time-out, a cut-off or
// a body longer than the limit, announced or received), and also for a text that is no address
// or a body that is empty: no picture or movie is empty. The limit keeps a server whose body
// never ends from filling the memory.
[[nodiscard]] foundation::Expected<std::string> readMedia(const std::string& address,
                                                          net::ReadLimit limit = {});

// The whole file at a local `file:` address, read on the calling thread. Fails for any other
// address, for anything but a regular file (a folder, a device, a missing file) and for a file
// longer than the limit, whether its size says so or its bytes run past it while it is read.
[[nodiscard]] foundation::Expected<std::string> readLocalFile(const foundation::Url& url,
                                                              net::ReadLimit limit = {});

} // namespace varnelo
