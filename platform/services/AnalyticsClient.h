#pragma once

#include "foundation/Error.h"
#include "services/AnalyticsEvent.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The analytics service client. It is configured once from a JSON file that names the app
// ({"app_id": "..."}); after that every logged event is appended as one JSON line
// ({"time", "app_id", "name", "parameters"}) to its events file. Every event, configured or
// not, is also kept in memory in the order it was logged, for tests to read. Logging is fire
// and forget: a failed write loses that line and nothing else. Thread-safe.
class AnalyticsClient {
public:
    // The process-wide client, writing to Library/Analytics/events.jsonl in the sandbox.
    static AnalyticsClient& shared();
    // analytics/analytics.json in the app's resources.
    [[nodiscard]] static std::filesystem::path defaultConfigurationFile();

    explicit AnalyticsClient(std::filesystem::path eventsFile);
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // Reads the configuration; fails, leaving the client as it was, when the file cannot be
    // read, is not JSON or has no non-empty "app_id" text.
    [[nodiscard]] foundation::Status configure();
    [[nodiscard]] foundation::Status configure(const std::filesystem::path& configurationFile);
    [[nodiscard]] std::optional<std::string> appId() const;

    void logEvent(const std::string& name, const std::map<std::string, std::string>& parameters);

    [[nodiscard]] std::vector<AnalyticsEvent> loggedEvents() const;
    [[nodiscard]] const std::filesystem::path& eventsFile() const { return eventsFile_; }

private:
    void append(const AnalyticsEvent& event, const std::string& appId);

    const std::filesystem::path eventsFile_;
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::optional<std::string> appId_;
    std::vector<AnalyticsEvent> events_;
};

} // namespace services
