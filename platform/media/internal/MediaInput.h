#pragma once

#include "foundation/Error.h"
#include "foundation/Url.h"
#include "libav/Handles.h"
#include "media/AssetResourceLoader.h"
#include "media/AssetTrack.h"
#include "media/LoaderByteSource.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace media::detail {

// An opened container: a file, an http/https address, or any other scheme read through the
// asset's resource loader. Nothing else is opened (no other libav protocol is allowed, also
// not from inside a playlist). Used by one thread at a time; `stop` may be raised from any
// thread and ends a blocked read soon after.
class MediaInput {
public:
    [[nodiscard]] static foundation::Expected<std::unique_ptr<MediaInput>>
    open(const foundation::Url& url, std::shared_ptr<AssetResourceLoader> loader,
         std::shared_ptr<const std::atomic<bool>> stop);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    [[nodiscard]] AVFormatContext* format() const { return format_.get(); }
    // Seconds; 0 when the container does not say.
    [[nodiscard]] double duration() const;
    [[nodiscard]] std::vector<AssetTrack> tracks() const;

    // A libav failure in our words, preferring the resource loader's own reason.
    [[nodiscard]] foundation::Error failure(int code, std::string_view operation) const;

private:
    MediaInput() = default;
    [[nodiscard]] foundation::Status openFormat(const foundation::Url& url,
                                                std::shared_ptr<AssetResourceLoader> loader);
    [[nodiscard]] foundation::Status makeLoaderIo(const foundation::Url& url,
                                                  std::shared_ptr<AssetResourceLoader> loader);
    [[nodiscard]] foundation::Status findStreams();

    std::shared_ptr<const std::atomic<bool>> stop_;
    // Destroyed in reverse order: the format context before the I/O context it reads from.
    std::unique_ptr<LoaderByteSource> source_;
    libav::IoContextPtr io_;
    libav::FormatContextPtr format_;
};

} // namespace media::detail
