/*
 * Records analytics events in memory and, once an app id is configured, appends each one as a JSON
 * line to a file under the sandbox home. configure reads app_id from a JSON file with simdjson.
 * logEvent stores every event but writes it to the file only when an app id is already set, so
 * events logged before configure stay in memory and are never written. One mutex guards the app
 * id, the event list and the file writes.
 */
#include "services/AnalyticsClient.h"

#include "foundation/FileIO.h"
#include "foundation/Sandbox.h"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace services {
namespace {

constexpr const char* errorDomain = "AnalyticsClient";

foundation::Error configurationError(const std::filesystem::path& file, const std::string& why) {
    return {errorDomain, 1, "analytics configuration " + file.string() + ": " + why};
}

double secondsSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

AnalyticsClient& AnalyticsClient::shared() {
    static AnalyticsClient client(foundation::Sandbox::homeDirectory() / "Library" / "Analytics" /
                                  "events.jsonl");
    return client;
}

std::filesystem::path AnalyticsClient::defaultConfigurationFile() {
    return std::filesystem::path(VARNELO_RESOURCES_DIR) / "analytics" / "analytics.json";
}

AnalyticsClient::AnalyticsClient(std::filesystem::path eventsFile)
    : eventsFile_(std::move(eventsFile)) {}

foundation::Status AnalyticsClient::configure() {
    return configure(defaultConfigurationFile());
}

foundation::Status AnalyticsClient::configure(const std::filesystem::path& configurationFile) {
    auto text = foundation::readFile(configurationFile);
    if (!text)
        return text.error();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // A parse failure, a missing or non-text app_id, or an empty one leaves any earlier app id
    // unchanged, because the lock and the assignment come after these checks.
    if (const auto error = parser.parse(simdjson::padded_string(*text)).get(root))
        return configurationError(configurationFile, simdjson::error_message(error));
    std::string_view appId;
    if (root["app_id"].get_string().get(appId) || appId.empty())
        return configurationError(configurationFile, "no \"app_id\" text");
    std::lock_guard lock(mutex_);
    appId_ = std::string(appId);
    return {};
}

std::optional<std::string> AnalyticsClient::appId() const {
    std::lock_guard lock(mutex_);
    return appId_;
}

void AnalyticsClient::logEvent(const std::string& name,
                               const std::map<std::string, std::string>& parameters) {
    std::lock_guard lock(mutex_);
    events_.push_back({name, parameters});
    if (appId_)
        append(events_.back(), *appId_);
}

std::vector<AnalyticsEvent> AnalyticsClient::loggedEvents() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Called with mutex_ held, so lines from several threads never interleave.
void AnalyticsClient::append(const AnalyticsEvent& event, const std::string& appId) {
    // The time is seconds since 1970 as a double, so it keeps sub-second precision.
    const nlohmann::json line = {{"time", secondsSince1970()},
                                 {"app_id", appId},
                                 {"name", event.name},
                                 {"parameters", event.parameters}};
    std::error_code ignored;
    // If the folder cannot be made or the file cannot be opened, writing to the unopened stream
    // does nothing and no error reaches the caller.
    std::filesystem::create_directories(eventsFile_.parent_path(), ignored);
    std::ofstream file(eventsFile_, std::ios::app | std::ios::binary);
    // Invalid UTF-8 in a title must not throw out of a fire-and-forget call.
    file << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

} // namespace services
