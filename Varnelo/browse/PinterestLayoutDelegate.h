#pragma once

#include "ui/IndexPath.h"

namespace varnelo {

// Answers the staggered layout's question about each item's height.
class PinterestLayoutDelegate {
public:
    virtual ~PinterestLayoutDelegate() = default;
    // The item's raw height in points (section 0); the layout halves it and adds its padding.
    virtual double heightForItem(const ui::IndexPath& indexPath) = 0;
};

} // namespace varnelo
