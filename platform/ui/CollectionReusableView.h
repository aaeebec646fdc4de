#pragma once

#include "ui/LayoutAttributes.h"
#include "ui/View.h"

#include <string>

namespace ui {

// A view that a collection view shows for a supplementary element (a section header or
// footer) and reuses: when it scrolls away it waits in its identifier's queue, and the next
// dequeue under that identifier calls prepareForReuse and hands it out again.
class CollectionReusableView : public View {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<CollectionReusableView> make(const graphics::Rect& frame = {});
    CollectionReusableView(Key, const graphics::Rect& frame) : CollectionReusableView(frame) {}

    // The identifier it was dequeued under; empty for a view made directly.
    [[nodiscard]] const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    // Called before the view is handed out again; subclasses reset what they showed,
    // calling the base first.
    virtual void prepareForReuse() {}
    // Places the view as the layout says. Attributes equal to the ones applied last change
    // nothing, so what a delegate animated on the view is left alone.
    virtual void apply(const LayoutAttributes& attributes);

protected:
    explicit CollectionReusableView(const graphics::Rect& frame = {}) : View(frame) {}

private:
    friend class CollectionView;
    friend class TableView;
    struct Placement {
        graphics::Rect frame;
        graphics::AffineTransform transform;
        double alpha = 1;
        int zIndex = 0;
        bool isHidden = false;
        bool operator==(const Placement&) const = default;
    };

    std::string reuseIdentifier_;
    std::optional<Placement> applied_;
};

} // namespace ui
