#pragma once

#include <map>
#include <string>

namespace services {

// One event as the analytics client received it.
struct AnalyticsEvent {
    std::string name;
    std::map<std::string, std::string> parameters;

    bool operator==(const AnalyticsEvent&) const = default;
};

} // namespace services
