#pragma once

#include <string>

namespace photos {

// Stands for an object a change block creates: its identifier names the object once the
// change has succeeded, and nothing when it failed.
struct ObjectPlaceholder {
    std::string localIdentifier;
    bool operator==(const ObjectPlaceholder&) const = default;
};

} // namespace photos
