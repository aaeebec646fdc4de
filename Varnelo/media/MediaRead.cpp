#include "Varnelo/media/MediaRead.h"

#include "foundation/Url.h"
#include "net/ReadContents.h"

namespace varnelo {
namespace {

constexpr const char* errorDomain = "varnelo.media";

} // namespace

foundation::Expected<std::string> readMedia(const std::string& address,
                                            std::optional<net::ReadLimit> limit) {
    const auto url = foundation::Url::parse(address);
    if (!url)
        return foundation::Error{errorDomain, 0, "The media address is not an address"};
    auto contents = net::readContents(url->absoluteString(), limit);
    if (contents && contents->empty())
        return foundation::Error{errorDomain, 0, "The server sent no data"};
    return contents;
}

} // namespace varnelo
