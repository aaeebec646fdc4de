#pragma once

#include "foundation/Error.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

class LoadingRequest;

namespace detail {
class LoaderByteSource;
}

// What a resource loader's delegate tells the player about the resource as a whole.
class ContentInformationRequest {
public:
    void setContentType(std::string type);
    // Bytes in the whole resource; unknown (never set) or negative means the size is not known.
    void setContentLength(int64_t length);
    void setByteRangeAccessSupported(bool supported);

    [[nodiscard]] std::string contentType() const;
    [[nodiscard]] int64_t contentLength() const;
    [[nodiscard]] bool isByteRangeAccessSupported() const;

private:
    friend class LoadingRequest;
    explicit ContentInformationRequest(LoadingRequest& owner) : owner_(owner) {}
    LoadingRequest& owner_;
};

// The byte range the player wants. The delegate answers with respond(), in order, as bytes
// become available; each answer moves currentOffset on.
class DataRequest {
public:
    [[nodiscard]] int64_t requestedOffset() const { return requestedOffset_; }
    [[nodiscard]] int64_t requestedLength() const { return requestedLength_; }
    [[nodiscard]] int64_t currentOffset() const;

    // The bytes that follow currentOffset. Bytes past the requested range are dropped.
    void respond(std::span<const uint8_t> data);

private:
    friend class LoadingRequest;
    DataRequest(LoadingRequest& owner, int64_t offset, int64_t length)
        : owner_(owner), requestedOffset_(offset), requestedLength_(length) {}
    LoadingRequest& owner_;
    const int64_t requestedOffset_;
    const int64_t requestedLength_;
};

// One read of the player through an asset's resource loader, handed to its delegate. The
// delegate may answer from any thread; the player's demuxing thread waits for the answer (it
// never runs on the main queue). Every member is safe to use from any thread.
class LoadingRequest {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<LoadingRequest> make(std::string url, bool wantsContentInformation,
                                                int64_t offset, int64_t length);
    LoadingRequest(Key, std::string url, bool wantsContentInformation, int64_t offset,
                   int64_t length);
    LoadingRequest(const LoadingRequest&) = delete;
    LoadingRequest& operator=(const LoadingRequest&) = delete;

    // The address the player was given (with the custom scheme).
    [[nodiscard]] const std::string& url() const { return url_; }
    // Null when the player does not ask for it.
    [[nodiscard]] ContentInformationRequest* contentInformationRequest();
    [[nodiscard]] DataRequest* dataRequest() { return &dataRequest_; }

    // Ends the request; later answers are ignored.
    void finishLoading();
    void finishLoading(foundation::Error error);

    [[nodiscard]] bool isFinished() const;
    [[nodiscard]] bool isCancelled() const;

private:
    friend class ContentInformationRequest;
    friend class DataRequest;
    friend class detail::LoaderByteSource;

    enum class ReadResult { data, end, failed, stopped };
    // Waits until bytes at offset arrived, the request ended or was cancelled, or `stop` was
    // raised; copies up to capacity bytes. On `end` nothing more will come; on `failed` see
    // failure().
    ReadResult read(int64_t offset, uint8_t* out, int capacity, int& copied,
                    const std::atomic<bool>& stop);
    // Wakes a waiting read; true when the request was still open (the delegate should hear).
    bool cancel();
    [[nodiscard]] std::optional<foundation::Error> failure() const;

    const std::string url_;
    const bool wantsContentInformation_;
    ContentInformationRequest contentInformationRequest_{*this};
    DataRequest dataRequest_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::string contentType_;
    int64_t contentLength_ = -1;
    bool byteRangeAccessSupported_ = false;
    std::vector<uint8_t> bytes_; // from requestedOffset on
    bool finished_ = false;
    bool cancelled_ = false;
    std::optional<foundation::Error> error_;
};

} // namespace media
