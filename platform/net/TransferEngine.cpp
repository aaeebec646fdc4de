#include "net/TransferEngine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace net::detail {
namespace {

constexpr std::chrono::milliseconds idlePoll{1000};

foundation::Error multiError(CURLMcode code) {
    return {transportErrorDomain, static_cast<int>(code), curl_multi_strerror(code)};
}

} // namespace

TransferEngine& TransferEngine::shared() {
    // Leaked on purpose: the engine's thread and the queues that submit may outlive static
    // destruction at exit.
    static TransferEngine* engine = [] {
        initialiseLibcurlOnce();
        auto* made = new TransferEngine();
        std::thread([made] { made->run(); }).detach();
        return made;
    }();
    return *engine;
}

TransferEngine::TransferEngine() : multi_(curl_multi_init()) {
    if (!multi_)
        std::abort();
}

void TransferEngine::submit(std::string address, Timeouts timeouts, std::optional<ReadLimit> limit,
                            EasyTransfer::Finished finished) {
    inFlight_.startUnqueued();
    EasyTransfer::Finished counted = [this, finished = std::move(finished)](Response response) {
        finished(std::move(response));
        inFlight_.finish();
    };
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(address), timeouts, limit, std::move(counted)});
    }
    curl_multi_wakeup(multi_.get());
}

void TransferEngine::run() {
    for (;;) {
        startPending();
        int stillRunning = 0;
        const CURLMcode performed = curl_multi_perform(multi_.get(), &stillRunning);
        collectFinished();
        if (performed != CURLM_OK)
            failRunning(performed);
        // Returns early for socket activity, libcurl's own timers or a wake-up from submit.
        curl_multi_poll(multi_.get(), nullptr, 0, pollMilliseconds(), nullptr);
    }
}

int TransferEngine::pollMilliseconds() const {
    // Wakes at the earliest stall deadline, so a stall is noticed when it happens rather than
    // at the next idle wake-up.
    const auto now = StallWatch::Clock::now();
    auto wait = idlePoll;
    for (const auto& [handle, transfer] : running_) {
        if (const auto deadline = transfer->stallDeadline())
            wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
    }
    // At least a millisecond: a deadline just passed is acted on by the next perform.
    return static_cast<int>(std::max(wait, std::chrono::milliseconds(1)).count());
}

void TransferEngine::startPending() {
    std::vector<Request> requests;
    {
        std::lock_guard lock(mutex_);
        requests.swap(pending_);
    }
    for (auto& request : requests)
        start(std::move(request));
}

void TransferEngine::start(Request request) {
    auto transfer = std::make_unique<EasyTransfer>(std::move(request.finished));
    if (auto prepared = transfer->prepare(request.address, request.timeouts, request.limit);
        !prepared) {
        transfer->fail(prepared.error());
        return;
    }
    if (const CURLMcode added = curl_multi_add_handle(multi_.get(), transfer->handle());
        added != CURLM_OK) {
        transfer->fail(multiError(added));
        return;
    }
    CURL* handle = transfer->handle();
    running_.emplace(handle, std::move(transfer));
}

void TransferEngine::collectFinished() {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message dies with the handle's removal: read it first.
        CURL* handle = message->easy_handle;
        const CURLcode result = message->data.result;
        auto found = running_.find(handle);
        if (found == running_.end())
            continue;
        curl_multi_remove_handle(multi_.get(), handle);
        auto transfer = std::move(found->second);
        running_.erase(found);
        transfer->finish(result);
    }
}

void TransferEngine::failRunning(CURLMcode code) {
    for (auto& [handle, transfer] : running_) {
        curl_multi_remove_handle(multi_.get(), handle);
        transfer->fail(multiError(code));
    }
    running_.clear();
}

} // namespace net::detail
