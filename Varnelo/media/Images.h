#pragma once

#include "foundation/Url.h"
#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

namespace varnelo {

// One photo picked from the library: its picture, its local identifier and where its file lies.
// A value, built member by member.
struct Images {
    std::shared_ptr<const graphics::Image> image;
    std::optional<std::string> identifier;
    std::optional<foundation::Url> url;
};

} // namespace varnelo
