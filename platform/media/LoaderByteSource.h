#pragma once

#include "foundation/Error.h"
#include "media/AssetResourceLoader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace media::detail {

// The bytes of a custom-scheme address, read through the asset's resource loader for a libav
// custom I/O context. Reads block the demuxing thread until the delegate answers; the first
// one asks for the content information (as the platform does, with a two-byte range), later
// ones for ranges of at most a chunk, clamped to the content length so a delegate serving an
// exact range can always finish.
class LoaderByteSource {
public:
    LoaderByteSource(std::string url, std::shared_ptr<AssetResourceLoader> loader,
                     std::shared_ptr<const std::atomic<bool>> stop);
    ~LoaderByteSource();
    LoaderByteSource(const LoaderByteSource&) = delete;
    LoaderByteSource& operator=(const LoaderByteSource&) = delete;

    // The callbacks of avio_alloc_context; opaque is the source.
    static int read(void* opaque, uint8_t* buffer, int size);
    static int64_t seek(void* opaque, int64_t offset, int whence);

    // Why the last read failed, in the delegate's words, if the delegate said.
    [[nodiscard]] std::optional<foundation::Error> failure() const { return failure_; }

private:
    int readBytes(uint8_t* buffer, int size);
    int64_t seekTo(int64_t offset, int whence);
    bool learnContentInformation();
    std::shared_ptr<LoadingRequest> requestCovering(int64_t position);
    void replaceRequest(std::shared_ptr<LoadingRequest> request);
    int failWith(const std::shared_ptr<LoadingRequest>& request);

    const std::string url_;
    const std::shared_ptr<AssetResourceLoader> loader_;
    const std::shared_ptr<const std::atomic<bool>> stop_;
    // Used only on the demuxing thread.
    std::shared_ptr<LoadingRequest> current_;
    bool contentInformationKnown_ = false;
    int64_t contentLength_ = -1;
    int64_t position_ = 0;
    std::optional<foundation::Error> failure_;
};

} // namespace media::detail
