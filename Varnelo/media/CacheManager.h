#pragma once

#include "Varnelo/media/Result.h"
#include "foundation/Url.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace varnelo {

// Keeps downloaded media files as plain files in the Caches folder, so a video is fetched once
// and played from disk afterwards. The folder is flat and has no index: a file's name tells which
// media it holds and its presence is the whole test for a hit. Nothing is ever removed.
//
// A file is named after the prefix (the item's id) followed by the last path component of its
// address. The prefix keeps every byte but "/", NUL and "%", which are percent-escaped; an empty
// prefix (an item without an id) is replaced by a hash of the whole address, so such items never
// share a file. Only http and https addresses with a file name are cached. Safe to use from any
// thread at once: downloads are written atomically, so a reader never sees part of a file.
class CacheManager {
public:
    using Completion = std::function<void(Result<foundation::Url>)>;

    // A literal, not a std::string: downloads still running at exit read it after static
    // objects are destroyed.
    static constexpr const char* downloadFailure = "Error Downloading Item";

    static CacheManager& shared();

    // The Caches folder, found on first read and kept from then on.
    [[nodiscard]] const foundation::Url& mainDirectoryUrl();

    // The cache file for the media at remoteUrl; none when the address does not parse, is not
    // http or https, or has no file name. Touches no file.
    [[nodiscard]] std::optional<foundation::Url> fileUrl(const std::string& prefix,
                                                         const std::string& remoteUrl);

    // Answers the local copy of the media. A present file, or an address that cannot be cached,
    // is answered at once on the calling thread; a missing file is downloaded on the global
    // default-quality queue and answered on the main queue. A failed download (transport error,
    // a status other than 2xx, an empty or incomplete body, a body over net::wholeBodyLimit, a
    // file in which the player finds no video, a failed write) prints the reason, writes
    // nothing and answers failure downloadFailure.
    void loadFile(const std::string& prefix, const std::string& remoteUrl, Completion completion);

private:
    static void downloadFile(const std::string& remoteUrl, const foundation::Url& destination,
                             Completion completion);

    std::once_flag mainDirectoryFound_;
    std::optional<foundation::Url> mainDirectoryUrl_;
};

} // namespace varnelo
