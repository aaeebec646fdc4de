#pragma once

#include "ui/CollectionReusableView.h"

#include <memory>

namespace varnelo {

// A plain section header for screen builders; it adds nothing to the platform's view.
class SectionHeaderCollectionReusableView : public ui::CollectionReusableView {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<SectionHeaderCollectionReusableView>
    make(const graphics::Rect& frame = {});
    SectionHeaderCollectionReusableView(Key, const graphics::Rect& frame)
        : ui::CollectionReusableView(frame) {}
};

} // namespace varnelo
