/*
 * Adapts an asset resource loader to libav's custom I/O callbacks. read and seek forward to the
 * source behind opaque, which holds one LoadingRequest at a time in current_. The first call of
 * either kind asks once for the content information and length. Reads then reuse current_ while
 * the position lies inside its range, and otherwise replace it with a chunk request starting at
 * the position. Replacing a request cancels the old one with the loader if it was still open, and
 * failures become libav error codes, with the delegate's error kept in failure_.
 */
#include "media/LoaderByteSource.h"

#include <algorithm>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include "media/MediaError.h"

namespace media::detail {
namespace {
// Large enough that sequential demuxing rarely waits on a fresh request, small enough that a
// request never holds more than this of one file in memory.
constexpr int64_t chunkLength = 1 << 20;
// What the platform asks for along with the content information.
constexpr int64_t probeLength = 2;
} // namespace

LoaderByteSource::LoaderByteSource(std::string url, std::shared_ptr<AssetResourceLoader> loader,
                                   std::shared_ptr<const std::atomic<bool>> stop)
    : url_(std::move(url)), loader_(std::move(loader)), stop_(std::move(stop)) {}

LoaderByteSource::~LoaderByteSource() {
    replaceRequest(nullptr);
}

int LoaderByteSource::read(void* opaque, uint8_t* buffer, int size) {
    return static_cast<LoaderByteSource*>(opaque)->readBytes(buffer, size);
}

int64_t LoaderByteSource::seek(void* opaque, int64_t offset, int whence) {
    return static_cast<LoaderByteSource*>(opaque)->seekTo(offset, whence);
}

int LoaderByteSource::readBytes(uint8_t* buffer, int size) {
    if (!learnContentInformation())
        return failWith(current_);
    if (contentLength_ >= 0 && position_ >= contentLength_)
        return AVERROR_EOF;
    auto request = requestCovering(position_);
    int copied = 0;
    // A read may return fewer bytes than asked; the shared stop flag makes a read blocked on the
    // delegate give up.
    switch (request->read(position_, buffer, size, copied, *stop_)) {
    case LoadingRequest::ReadResult::data:
        position_ += copied;
        return copied;
    case LoadingRequest::ReadResult::end:
        return AVERROR_EOF;
    case LoadingRequest::ReadResult::stopped:
        return AVERROR_EXIT;
    case LoadingRequest::ReadResult::failed:
        break;
    }
    return failWith(request);
}

int64_t LoaderByteSource::seekTo(int64_t offset, int whence) {
    if (!learnContentInformation())
        return failWith(current_);
    // AVSEEK_FORCE is masked off. Seeks only move position_, and the next read picks the request
    // that covers it.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        // An unknown length (-1) makes size queries and end-relative seeks unsupported.
        return contentLength_ >= 0 ? contentLength_ : AVERROR(ENOSYS);
    case SEEK_SET:
        position_ = offset;
        return position_;
    case SEEK_CUR:
        position_ += offset;
        return position_;
    case SEEK_END:
        if (contentLength_ < 0)
            return AVERROR(ENOSYS);
        position_ = contentLength_ + offset;
        return position_;
    default:
        return AVERROR(EINVAL);
    }
}

bool LoaderByteSource::learnContentInformation() {
    if (contentInformationKnown_)
        return true;
    replaceRequest(LoadingRequest::make(url_, true, 0, probeLength));
    uint8_t probe[probeLength];
    int copied = 0;
    int64_t offset = 0;
    // Reads the two-byte probe until the request ends, so the delegate has finished and filled in
    // the content information before the length is taken. The probe's bytes are discarded.
    for (;;) {
        const auto result = current_->read(offset, probe, sizeof probe, copied, *stop_);
        if (result == LoadingRequest::ReadResult::data) {
            offset += copied;
            continue;
        }
        // A stopped or failed probe leaves contentInformationKnown_ false, so the next call asks
        // again.
        if (result != LoadingRequest::ReadResult::end)
            return false;
        break;
    }
    // Not null, because the probe request was made wanting content information.
    contentLength_ = current_->contentInformationRequest()->contentLength();
    contentInformationKnown_ = true;
    return true;
}

std::shared_ptr<LoadingRequest> LoaderByteSource::requestCovering(int64_t position) {
    if (current_) {
        const auto* data = current_->dataRequest();
        const auto end = data->requestedOffset() + data->requestedLength();
        // A request covers its offset up to, but not including, offset plus length. A chunk at 0
        // covers 0 to 1,048,575, so position 1,048,576 starts a new request.
        if (position >= data->requestedOffset() && position < end)
            return current_;
    }
    auto length = chunkLength;
    // Clamped so the last chunk asks only for what remains: a length of 1,500,000 at position
    // 1,048,576 gives 451,424.
    if (contentLength_ >= 0)
        length = std::min(length, contentLength_ - position);
    replaceRequest(LoadingRequest::make(url_, false, position, length));
    return current_;
}

void LoaderByteSource::replaceRequest(std::shared_ptr<LoadingRequest> request) {
    // cancel() says whether the request was still open, so the loader hears only of requests that
    // had not ended.
    if (current_ && current_->cancel())
        loader_->cancel(current_);
    current_ = std::move(request);
    if (current_)
        loader_->submit(current_);
}

int LoaderByteSource::failWith(const std::shared_ptr<LoadingRequest>& request) {
    // A raised stop flag wins over any delegate error, so libav is told to exit rather than shown
    // an I/O error.
    if (stop_->load())
        return AVERROR_EXIT;
    if (request) {
        // A failure without an error leaves an earlier failure_ in place.
        if (auto error = request->failure())
            failure_ = std::move(error);
    }
    return AVERROR(EIO);
}

} // namespace media::detail
