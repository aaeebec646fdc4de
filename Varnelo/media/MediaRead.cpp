/*
 * Reads a whole media body either from a web address, through net::readContents, or from a local
 * file, through foundation::readFile, both bounded by the caller's limit; failures raised here
 * share one domain and code 0 and differ only by their description.
 */
#include "Varnelo/media/MediaRead.h"

#include "foundation/FileIO.h"
#include "foundation/Url.h"
#include "net/ReadContents.h"

#include <filesystem>

namespace varnelo {
namespace {

constexpr const char* errorDomain = "varnelo.media";

foundation::Error readError(const std::string& description) {
    return foundation::Error{errorDomain, 0, description};
}

} // namespace

foundation::Expected<std::string> readMedia(const std::string& address, net::ReadLimit limit) {
    const auto url = foundation::Url::parse(address);
    if (!url)
        return readError("The media address is not an address");
    // Errors from the network read pass through unchanged; only an empty success is turned into a
    // failure.
    auto contents = net::readContents(url->absoluteString(), limit);
    if (contents && contents->empty())
        return readError("The server sent no data");
    return contents;
}

foundation::Expected<std::string> readLocalFile(const foundation::Url& url, net::ReadLimit limit) {
    if (!url.isFileUrl())
        return readError("Only local files are read");
    const std::filesystem::path path = url.path();
    // Checked before opening: opening a pipe would wait for a writer.
    std::error_code error;
    // The error_code form does not throw: a missing or unreadable path makes it return false and
    // lands here, as a folder or device does.
    if (!std::filesystem::is_regular_file(path, error))
        return readError("The address names no regular file");
    return foundation::readFile(path, static_cast<std::uintmax_t>(limit.maxBytes));
}

} // namespace varnelo
