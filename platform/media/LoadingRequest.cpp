/*
 * Implements the request a resource loader's delegate answers. The delegate fills in content
 * information, streams bytes through respond and ends with finishLoading, while the demuxing
 * thread blocks in read until the bytes it wants arrive. Both sides share the mutex and condition
 * variable owned by LoadingRequest. ContentInformationRequest and DataRequest hold a reference to
 * that owner and lock its mutex on every access. Once the request is finished or cancelled,
 * respond stores nothing more.
 */
#include "media/LoadingRequest.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace media {

void ContentInformationRequest::setContentType(std::string type) {
    std::lock_guard lock(owner_.mutex_);
    owner_.contentType_ = std::move(type);
}

void ContentInformationRequest::setContentLength(int64_t length) {
    std::lock_guard lock(owner_.mutex_);
    owner_.contentLength_ = length;
}

void ContentInformationRequest::setByteRangeAccessSupported(bool supported) {
    std::lock_guard lock(owner_.mutex_);
    owner_.byteRangeAccessSupported_ = supported;
}

std::string ContentInformationRequest::contentType() const {
    std::lock_guard lock(owner_.mutex_);
    return owner_.contentType_;
}

int64_t ContentInformationRequest::contentLength() const {
    std::lock_guard lock(owner_.mutex_);
    return owner_.contentLength_;
}

bool ContentInformationRequest::isByteRangeAccessSupported() const {
    std::lock_guard lock(owner_.mutex_);
    return owner_.byteRangeAccessSupported_;
}

int64_t DataRequest::currentOffset() const {
    std::lock_guard lock(owner_.mutex_);
    // Bytes arrive in order from the requested offset, so the next one wanted is that offset plus
    // what is held: offset 1000 with 200 bytes held gives 1200.
    return requestedOffset_ + static_cast<int64_t>(owner_.bytes_.size());
}

void DataRequest::respond(std::span<const uint8_t> data) {
    {
        std::lock_guard lock(owner_.mutex_);
        if (owner_.finished_ || owner_.cancelled_)
            return;
        // Data past the requested length is dropped: with 10 bytes of room, a 25-byte response
        // stores 10 and the next one stores none.
        const auto room = requestedLength_ - static_cast<int64_t>(owner_.bytes_.size());
        const auto taken = std::min<int64_t>(room, static_cast<int64_t>(data.size()));
        if (taken <= 0)
            return;
        owner_.bytes_.insert(owner_.bytes_.end(), data.begin(), data.begin() + taken);
    }
    // Notified after the lock is released, waking a reader waiting for these bytes.
    owner_.changed_.notify_all();
}

std::shared_ptr<LoadingRequest> LoadingRequest::make(std::string url, bool wantsContentInformation,
                                                     int64_t offset, int64_t length) {
    return std::make_shared<LoadingRequest>(Key{}, std::move(url), wantsContentInformation, offset,
                                            length);
}

LoadingRequest::LoadingRequest(Key, std::string url, bool wantsContentInformation, int64_t offset,
                               int64_t length)
    : url_(std::move(url)), wantsContentInformation_(wantsContentInformation),
      dataRequest_(*this, offset, length) {}

ContentInformationRequest* LoadingRequest::contentInformationRequest() {
    return wantsContentInformation_ ? &contentInformationRequest_ : nullptr;
}

void LoadingRequest::finishLoading() {
    {
        std::lock_guard lock(mutex_);
        // Finishing without an error does not check for an earlier finish.
        finished_ = true;
    }
    changed_.notify_all();
}

void LoadingRequest::finishLoading(foundation::Error error) {
    {
        std::lock_guard lock(mutex_);
        // An error after any finish is ignored, so the first one stays.
        if (finished_)
            return;
        finished_ = true;
        error_ = std::move(error);
    }
    changed_.notify_all();
}

bool LoadingRequest::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool LoadingRequest::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

LoadingRequest::ReadResult LoadingRequest::read(int64_t offset, uint8_t* out, int capacity,
                                                int& copied, const std::atomic<bool>& stop) {
    // The stop flag is raised from other threads without this lock, so it is polled.
    constexpr auto stopPollInterval = std::chrono::milliseconds(50);
    copied = 0;
    // Offsets are absolute in the resource; start is the position within this request's bytes.
    const int64_t start = offset - dataRequest_.requestedOffset();
    std::unique_lock lock(mutex_);
    // Waits until the byte at start has arrived or the request ends, with a notification waking it
    // early. The stop flag is seen only at the 50 ms polls.
    while (!cancelled_ && !finished_ && static_cast<int64_t>(bytes_.size()) <= start) {
        if (stop.load())
            return ReadResult::stopped;
        changed_.wait_for(lock, stopPollInterval);
    }
    // A cancelled or failed request fails even when the wanted bytes are already held.
    if (cancelled_ || error_)
        return ReadResult::failed;
    const auto available = static_cast<int64_t>(bytes_.size()) - start;
    // A finished request with nothing at or past start has reached the end of its data.
    if (available <= 0)
        return ReadResult::end;
    // Copies at most capacity bytes of what is held, which may be less than asked.
    copied = static_cast<int>(std::min<int64_t>(available, capacity));
    std::memcpy(out, bytes_.data() + start, static_cast<size_t>(copied));
    return ReadResult::data;
}

bool LoadingRequest::cancel() {
    bool wasOpen = false;
    {
        std::lock_guard lock(mutex_);
        // Cancelling is always recorded, but the return says whether the request had still been
        // open.
        wasOpen = !finished_ && !cancelled_;
        cancelled_ = true;
    }
    changed_.notify_all();
    return wasOpen;
}

std::optional<foundation::Error> LoadingRequest::failure() const {
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace media
