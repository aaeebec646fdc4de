/*
 * Runs one data task's GET through libcurl on a global queue and posts each event to the session's
 * delegate queue. resume() moves a suspended task to running and schedules run(), which builds a
 * Transfer, prepares the curl handle and performs it; Transfer's write callback hands on the
 * response once, before the first chunk, then every chunk, and run() ends with complete().
 * Cancellation is an atomic flag: the write callback and the stall watch read it to stop the
 * transfer, and every posted event reads it again on the delegate queue, so after a cancellation
 * the delegate hears only the cancelled completion. state_ and response_ sit under the mutex; the
 * byte counts are atomics.
 */
#include "net/URLSessionDataTask.h"

#include "dispatch/Activity.h"
#include "dispatch/Queue.h"
#include "net/EasyTransfer.h"
#include "net/StallWatch.h"
#include "net/URLSession.h"

#include <curl/curl.h>
#include <vector>

namespace net {
namespace {

// Let unique_ptr release the curl easy handle and the header list with libcurl's own release
// calls.
struct HandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HandlePtr = std::unique_ptr<CURL, HandleDeleter>;
using HeaderListPtr = std::unique_ptr<curl_slist, HeaderListDeleter>;

// The error the delegate gets for every cancellation, in the transport domain with
// cancelledErrorCode.
foundation::Error cancelledError() {
    return {transportErrorDomain, URLSessionDataTask::cancelledErrorCode, "cancelled"};
}

// The media type of a Content-Type value: the text before the first ';' with trailing blanks and
// tabs cut, so "text/html; charset=utf-8" gives "text/html". Null or an all-blank value gives an
// empty string; leading blanks are kept.
std::string mediaType(const char* contentType) {
    if (!contentType)
        return {};
    std::string type(contentType);
    type = type.substr(0, type.find(';'));
    const auto last = type.find_last_not_of(" \t");
    return last == std::string::npos ? std::string() : type.substr(0, last + 1);
}

// Reads the response from the handle's info once headers have arrived; each field whose query
// fails keeps URLResponse's default. libcurl reports -1 for a length it does not know.
URLResponse responseOf(CURL* handle) {
    URLResponse response;
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        response.statusCode = static_cast<int>(status);
    char* url = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        response.url = url;
    char* contentType = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK)
        response.mimeType = mediaType(contentType);
    curl_off_t length = -1;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        response.expectedContentLength = length;
    return response;
}

// Tasks from resume() until their completion is on the delegate queue.
dispatch::activity::Counter& tasksInFlight() {
    static auto* counter = new dispatch::activity::Counter("url-session"); // leaked like the pools
    return *counter;
}

// Ends one in-flight count when it leaves scope, balancing the startUnqueued() in resume(); it
// cannot be copied, so one count is never ended twice.
struct FinishInFlight {
    FinishInFlight() = default;
    FinishInFlight(const FinishInFlight&) = delete;
    FinishInFlight& operator=(const FinishInFlight&) = delete;
    ~FinishInFlight() { tasksInFlight().finish(); }
};

} // namespace

// The libcurl side of one task, alive for one run() on a global queue.
class URLSessionDataTask::Transfer {
public:
    explicit Transfer(URLSessionDataTask& task) : task_(task) {}

    // Sets up the handle before perform(); a failure comes back as a transport error, and run()
    // completes the task with it. The timeouts are taken here, so a later change of
    // defaultTimeouts() does not touch this transfer.
    [[nodiscard]] foundation::Status prepare() {
        detail::initialiseLibcurlOnce();
        handle_.reset(curl_easy_init());
        if (!handle_)
            return detail::transportError(CURLE_FAILED_INIT);
        const Timeouts timeouts = task_.configuration_.timeouts.value_or(defaultTimeouts());
        // Also asked while nothing arrives, so a cancellation ends a stalled wait too.
        stallWatch_.shouldStop = [this] { return task_.shouldStop(); };
        CURLcode result = detail::configureGet(handle_.get(), task_.address_, timeouts,
                                               &Transfer::receive, this, stallWatch_);
        // Applies an option only while every earlier step succeeded, so result keeps the first
        // failure.
        auto set = [&](CURLoption option, auto value) {
            if (result == CURLE_OK)
                result = curl_easy_setopt(handle_.get(), option, value);
        };
        if (task_.configuration_.requestCachePolicy ==
            URLSessionConfiguration::RequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData) {
            // headers_ owns the list; libcurl uses it without copying, so it must live as long as
            // the Transfer, past perform().
            headers_.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
            if (headers_)
                curl_slist_append(headers_.get(), "Pragma: no-cache");
            set(CURLOPT_HTTPHEADER, headers_.get());
        }
        if (result != CURLE_OK)
            return detail::transportError(result);
        return {};
    }

    // The transport's result; the response is handed on before the first chunk, or here when
    // the body was empty.
    [[nodiscard]] CURLcode perform() {
        // Blocks this queue thread until the transfer ends; receive() runs on this same thread
        // meanwhile.
        const CURLcode result = stallWatch_.outcome(curl_easy_perform(handle_.get()));
        // A transfer that fails before any body never hands on a response.
        if (!responded_ && result == CURLE_OK)
            respond();
        return result;
    }

private:
    // libcurl's write callback for each piece of body. Returning a count other than size * count,
    // here 0, makes libcurl stop the transfer with a write error; run() then reports cancellation
    // when the flag is set.
    static size_t receive(char* data, size_t size, size_t count, void* transfer) {
        auto& self = *static_cast<Transfer*>(transfer);
        if (self.task_.shouldStop())
            return 0;
        if (!self.responded_)
            self.respond();
        self.task_.receivedData(data, size * count);
        return size * count;
    }

    // Set before handing on, so the response goes out at most once per transfer.
    void respond() {
        responded_ = true;
        task_.receivedResponse(responseOf(handle_.get()));
    }

    URLSessionDataTask& task_;
    // Before the handle, so the handle goes first.
    detail::StallWatch stallWatch_;
    HandlePtr handle_;
    HeaderListPtr headers_;
    bool responded_ = false;
};

URLSessionDataTask::URLSessionDataTask(Key, std::weak_ptr<URLSession> session, std::string address,
                                       URLSessionConfiguration configuration)
    : session_(std::move(session)), address_(std::move(address)),
      configuration_(std::move(configuration)) {}

URLSessionDataTask::State URLSessionDataTask::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::optional<URLResponse> URLSessionDataTask::response() const {
    std::lock_guard lock(mutex_);
    return response_;
}

// Only a suspended task starts; the state is switched under the lock, so two racing calls start a
// single transfer.
void URLSessionDataTask::resume() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::suspended)
            return;
        state_ = State::running;
    }
    // Counted before the work is queued, so the activity counter shows no idle gap between
    // resume() and run(); run()'s FinishInFlight ends the count.
    tasksInFlight().startUnqueued();
    // The block holds a shared_ptr, keeping the task alive for the whole run even when every other
    // owner lets go.
    dispatch::Queue::global(dispatch::QualityOfService::utility).async([self = shared_from_this()] {
        self->run();
    });
}

// A suspended task has no transfer, so it completes here at once; a running one only gets the flag
// and ends through run(). Calls while canceling or after completion do nothing.
void URLSessionDataTask::cancel() {
    bool wasSuspended = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::canceling || state_ == State::completed)
            return;
        wasSuspended = state_ == State::suspended;
        state_ = State::canceling;
    }
    cancelRequested_.store(true);
    // A running transfer notices the request and completes itself.
    if (wasSuspended)
        complete(cancelledError());
}

void URLSessionDataTask::refuseResponse() {
    // The transfer may already have ended (a short body arrives before the delegate has seen
    // the response); its completion comes after this on the delegate queue and still reports
    // the cancellation.
    cancelRequested_.store(true);
    cancel();
}

bool URLSessionDataTask::shouldStop() const {
    // A session nobody holds any more has nobody to tell.
    return cancelRequested_.load() || session_.expired();
}

// Runs on a global queue thread. The outcome is chosen in order: a requested cancellation wins
// even over a transfer that succeeded, then a curl failure, then success with no error.
void URLSessionDataTask::run() {
    // Declared first, so it counts until the transfer is gone and the completion posted.
    const FinishInFlight finishInFlight;
    Transfer transfer(*this);
    if (auto prepared = transfer.prepare(); !prepared.ok()) {
        complete(prepared.error());
        return;
    }
    const CURLcode result = transfer.perform();
    if (cancelRequested_.load())
        complete(cancelledError());
    else if (result != CURLE_OK)
        complete(detail::transportError(result));
    else
        complete(std::nullopt);
}

void URLSessionDataTask::receivedResponse(URLResponse response) {
    // Published before the delegate hears the response, so countOfBytesExpectedToReceive() already
    // holds it then.
    bytesExpected_.store(response.expectedContentLength);
    {
        std::lock_guard lock(mutex_);
        response_ = response;
    }
    auto session = session_.lock();
    // With the session gone the response is still recorded for response(), but nobody is told.
    if (!session)
        return;
    session->deliver([self = shared_from_this(), response = std::move(response)](
                         URLSession& session, URLSessionDataDelegate& delegate) {
        // Checked again on the delegate queue, as a cancel() may land between posting and
        // delivery.
        if (self->cancelRequested_.load())
            return;
        // The handler holds the task weakly, so a delegate that keeps the handler does not keep
        // the task alive; allow does nothing, cancel goes through refuseResponse().
        delegate.didReceiveResponse(
            session, *self, response,
            [weak = std::weak_ptr<URLSessionDataTask>(self)](
                URLSessionDataDelegate::ResponseDisposition disposition) {
                auto task = weak.lock();
                if (task && disposition == URLSessionDataDelegate::ResponseDisposition::cancel)
                    task->refuseResponse();
            });
    });
}

void URLSessionDataTask::receivedData(const char* data, size_t size) {
    bytesReceived_.fetch_add(static_cast<int64_t>(size));
    auto session = session_.lock();
    if (!session)
        return;
    // Copied, because libcurl's buffer is valid only during the write callback, while the chunk is
    // handed on later on another queue.
    std::vector<uint8_t> chunk(data, data + size);
    session->deliver([self = shared_from_this(), chunk = std::move(chunk)](
                         URLSession& session, URLSessionDataDelegate& delegate) {
        if (!self->cancelRequested_.load())
            delegate.didReceiveData(session, *self, chunk);
    });
}

// Marks the task completed even when the session is gone; in that case nothing is delivered and
// the session is not touched.
void URLSessionDataTask::complete(std::optional<foundation::Error> error) {
    {
        std::lock_guard lock(mutex_);
        state_ = State::completed;
    }
    auto session = session_.lock();
    if (!session)
        return;
    session->forget(*this);
    session->deliver([self = shared_from_this(), error = std::move(error)](
                         URLSession& session, URLSessionDataDelegate& delegate) {
        // A cancellation that the delegate heard of before this completion wins over the
        // transfer's own outcome, as no chunk after it was handed on.
        delegate.didCompleteWithError(session, *self,
                                      self->cancelRequested_.load() ? cancelledError() : error);
    });
}

} // namespace net
