#pragma once

#include "Varnelo/service/GifContent.h"

#include <map>
#include <optional>
#include <string>

namespace varnelo {

// The one parameter of the detail and options screens' events: "gif_title", the item's title,
// or "undefined" without an item or a title (an empty title is sent as it is).
[[nodiscard]] std::map<std::string, std::string> titleParameters(const std::optional<Content>& gif);

} // namespace varnelo
