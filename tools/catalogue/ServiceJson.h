#pragma once

#include "catalogue/EndlessFeed.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// The service's JSON bodies, keys in the service's order, every dimension and size as text.
namespace catalogue::servicejson {

using Json = nlohmann::ordered_json;

// The item's "images": its 23 renditions, each with the fields of its kind; media addresses
// start with mediaBase ("http://127.0.0.1:N/media").
Json images(const Item& item, const std::string& mediaBase);

// One item at its place in a feed, with its images() (the same on every round, so callers
// make them once). Page addresses start with baseUrl, the server's own "http://127.0.0.1:N".
Json item(const FeedEntry& entry, const std::string& baseUrl, const Json& images);

Json meta(int status, const std::string& message, const std::string& responseId);

Json pagination(std::int64_t totalCount, std::int64_t count, std::int64_t offset);

} // namespace catalogue::servicejson
