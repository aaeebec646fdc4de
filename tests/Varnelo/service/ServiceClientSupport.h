#pragma once

#include "RecordingServer.h"
#include "Varnelo/service/ApiEndPoint.h"
#include "Varnelo/service/CategoriesResult.h"
#include "Varnelo/service/GifContent.h"
#include "dispatch/MainLoop.h"
#include "dispatch/Queue.h"
#include "foundation/Error.h"
#include "support/TestSupport.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace servicetest {

inline constexpr const char* testApiKey = "TestKey0123456789abcdefABCDEF012";

// What the completions of the four requests received, and whether each ran on the main
// thread. Completions must run on the main queue, where the test reads these.
struct Received {
    std::atomic<int> calls{0};
    std::atomic<bool> offMainThread{false};

    std::optional<varnelo::GifContent> page;
    std::optional<foundation::Error> error;
    std::optional<std::vector<varnelo::Category>> categories;
    std::optional<std::vector<std::string>> terms;
    std::optional<std::vector<std::string>> tags;

    void arrived() {
        if (!dispatch::isMainThread())
            offMainThread = true;
        ++calls;
    }
};

using ReceivedPtr = std::shared_ptr<Received>;

// The four requests, each reporting into a Received that the completion keeps alive, so a
// late answer after a failed test writes into nothing that is gone.
void fetchPage(std::optional<std::string> query, varnelo::ApiEndPoint mode, std::int64_t offset,
               const ReceivedPtr& received);
void searchTags(const std::string& query, const ReceivedPtr& received);
void categories(const ReceivedPtr& received);
void trendingSearches(const ReceivedPtr& received);

// Pumps the main queue until the count of calls reaches `count` (testsupport::hangCeiling at most).
bool waitForCalls(const Received& received, int count);

} // namespace servicetest
