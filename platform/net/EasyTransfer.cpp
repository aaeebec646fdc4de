#include "net/EasyTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace net::detail {
namespace {

constexpr const char* allowedProtocols = "http,https";
constexpr long maximumRedirects = 10;

long milliseconds(double seconds) {
    // libcurl reads 0 as "no limit": the shortest limit we hand on is 1 ms.
    return std::max(1L, static_cast<long>(seconds * 1000));
}

long wholeSeconds(int seconds) {
    // Here too 0 would turn the limit off.
    return std::max(1L, static_cast<long>(seconds));
}

} // namespace

foundation::Error transportError(CURLcode code) {
    return {transportErrorDomain, static_cast<int>(code), curl_easy_strerror(code)};
}

void initialiseLibcurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        std::abort();
}

CURLcode configureGet(CURL* handle, const std::string& address, const Timeouts& timeouts,
                      curl_write_callback write, void* writeData, StallWatch& stallWatch) {
    CURLcode result = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK)
            result = curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_URL, address.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, allowedProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, maximumRedirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(timeouts.connectSeconds));
    set(CURLOPT_WRITEFUNCTION, write);
    set(CURLOPT_WRITEDATA, writeData);
    set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(timeouts.lowSpeedBytesPerSecond));
    set(CURLOPT_LOW_SPEED_TIME, wholeSeconds(timeouts.lowSpeedSeconds));
    // Stalls are watched apart from the low speed: libcurl's average runs over its last five
    // seconds, so a stall right after a burst of bytes would be noticed up to that much later.
    if (result == CURLE_OK)
        result = stallWatch.watch(handle, timeouts.stallSeconds);
    return result;
}

foundation::Status EasyTransfer::prepare(const std::string& address, const Timeouts& timeouts,
                                         std::optional<ReadLimit> limit) {
    handle_.reset(curl_easy_init());
    if (!handle_)
        return transportError(CURLE_FAILED_INIT);

    limit_ = limit;
    CURLcode result =
        configureGet(handle_.get(), address, timeouts, &EasyTransfer::append, this, stallWatch_);
    // libcurl 7.88 enforces this only on an announced length (and refuses a negative one);
    // append() counts the rest.
    if (result == CURLE_OK && limit_)
        result = curl_easy_setopt(handle_.get(), CURLOPT_MAXFILESIZE_LARGE,
                                  static_cast<curl_off_t>(limit_->maxBytes));
    if (result != CURLE_OK)
        return transportError(result);
    return {};
}

size_t EasyTransfer::append(char* data, size_t size, size_t count, void* transfer) {
    auto& self = *static_cast<EasyTransfer*>(transfer);
    const size_t arriving = size * count;
    if (self.wouldPassLimit(arriving)) {
        // Anything but the count handed in makes libcurl end the transfer and drop the connection.
        self.passedLimit_ = true;
        return 0;
    }
    self.body_.append(data, arriving);
    return arriving;
}

bool EasyTransfer::wouldPassLimit(size_t arriving) const {
    if (!limit_)
        return false;
    // prepare() refused a negative limit, so the count fits.
    return body_.size() + arriving > static_cast<std::uint64_t>(limit_->maxBytes);
}

CURLcode EasyTransfer::outcome(CURLcode result) const {
    // Callers see one error for a body too long, however it showed.
    if (passedLimit_ && result == CURLE_WRITE_ERROR)
        return CURLE_FILESIZE_EXCEEDED;
    return stallWatch_.outcome(result);
}

int EasyTransfer::statusCode() const {
    long status = 0;
    if (curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return 0;
    return static_cast<int>(status);
}

void EasyTransfer::finish(CURLcode result) {
    Response response{statusCode(), std::move(body_), std::nullopt};
    if (result != CURLE_OK)
        response.error = transportError(outcome(result));
    finished_(std::move(response));
}

void EasyTransfer::fail(foundation::Error error) {
    finished_(Response{0, {}, std::move(error)});
}

} // namespace net::detail
