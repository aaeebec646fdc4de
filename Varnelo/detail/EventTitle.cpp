/*
 * Builds the event parameter map from an item that may be missing.
 */
#include "Varnelo/detail/EventTitle.h"

namespace varnelo {

std::map<std::string, std::string> titleParameters(const std::optional<Content>& gif) {
    return {{"gif_title", gif && gif->title ? *gif->title : "undefined"}};
}

} // namespace varnelo
