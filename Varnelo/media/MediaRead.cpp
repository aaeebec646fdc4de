#include "Varnelo/media/MediaRead.h"

#include "foundation/Url.h"
#include "net/ReadContents.h"

#include <filesystem>
#include <fstream>

namespace varnelo {
namespace {

constexpr const char* errorDomain = "varnelo.media";

foundation::Error readError(const std::string& description) {
    return foundation::Error{errorDomain, 0, description};
}

// Reads at most one byte past the limit, so a file that grows while it is read is never held
// whole.
foundation::Expected<std::string> readAtMost(const std::filesystem::path& path,
                                             std::int64_t maxBytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return readError("The file cannot be opened");
    std::string bytes;
    char buffer[64 * 1024];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(file.gcount()));
        if (static_cast<std::int64_t>(bytes.size()) > maxBytes)
            return readError("The file is too large");
    }
    if (file.bad())
        return readError("The file cannot be read");
    return bytes;
}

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

foundation::Expected<std::string> readLocalFile(const foundation::Url& url, net::ReadLimit limit) {
    if (!url.isFileUrl())
        return readError("Only local files are read");
    const std::filesystem::path path = url.path();
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return readError("The address names no regular file");
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return readError(error.message());
    if (static_cast<std::int64_t>(size) > limit.maxBytes)
        return readError("The file is too large");
    return readAtMost(path, limit.maxBytes);
}

} // namespace varnelo
