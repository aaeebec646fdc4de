#pragma once

#include "ui/CollectionReusableView.h"

namespace ui {

// A cell of a collection view. Its content goes into contentView, which always fills the
// cell; the collection view sets isSelected as the user selects the item.
class CollectionViewCell : public CollectionReusableView {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<CollectionViewCell> make(const graphics::Rect& frame = {});
    CollectionViewCell(Key, const graphics::Rect& frame) : CollectionViewCell(frame) {}

    // Made on first use and kept below every other subview.
    [[nodiscard]] std::shared_ptr<View> contentView();
    std::shared_ptr<View> backgroundView;

    [[nodiscard]] bool isSelected() const { return selected_; }
    // Subclasses restyle here, calling the base first.
    virtual void setSelected(bool selected) { selected_ = selected; }
    [[nodiscard]] bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Clears the selection and the highlight.
    void prepareForReuse() override;

protected:
    explicit CollectionViewCell(const graphics::Rect& frame = {}) : CollectionReusableView(frame) {}
    void layoutSubviews() override;

private:
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace ui
