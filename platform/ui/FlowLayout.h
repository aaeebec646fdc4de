#pragma once

#include "ui/CollectionViewLayout.h"

#include <vector>

namespace ui {

class CollectionViewDelegateFlowLayout;

enum class ScrollDirection { vertical, horizontal };

// Lines of items, section after section: vertically, rows that fill the width and grow
// downwards; horizontally, columns that fill the height and grow to the right. Each section
// is its header, its inset, its lines and its footer. Items sit at the start of a line, one
// minimum inter-item spacing apart; lines are one minimum line spacing apart, and a line is
// as deep as its deepest item. The collection view's delegate, when it is a
// CollectionViewDelegateFlowLayout, may answer any size, inset or spacing per item or
// section. Headers and footers with a zero reference size are left out.
//
// Pinned headers: each header stays at the top (left, horizontally) of the visible rectangle
// while its section is under it, pushed away by the end of its section, above the cells.
class FlowLayout : public CollectionViewLayout {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<FlowLayout> make();
    explicit FlowLayout(Key) {}

    ScrollDirection scrollDirection = ScrollDirection::vertical;
    graphics::Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    graphics::EdgeInsets sectionInset;
    graphics::Size headerReferenceSize;
    graphics::Size footerReferenceSize;
    bool sectionHeadersPinToVisibleBounds = false;

    void prepare() override;
    [[nodiscard]] graphics::Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<std::shared_ptr<LayoutAttributes>>
    layoutAttributesForElements(const graphics::Rect& rect) override;
    std::shared_ptr<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) override;
    std::shared_ptr<LayoutAttributes>
    layoutAttributesForSupplementaryView(const std::string& kind,
                                         const IndexPath& indexPath) override;
    // A new size of the visible rectangle; scrolling alone keeps the layout (pinned headers
    // follow it in layoutAttributesForElements).
    [[nodiscard]] bool shouldInvalidateLayout(const graphics::Rect& newBounds) override;

protected:
    FlowLayout() = default;

private:
    struct Section {
        std::shared_ptr<LayoutAttributes> header;
        std::vector<std::shared_ptr<LayoutAttributes>> items;
        std::shared_ptr<LayoutAttributes> footer;
        // From the header's start to the footer's end.
        graphics::Rect frame;
        // The header's frame before pinning.
        graphics::Rect headerFrame;
    };
    struct SectionMetrics {
        graphics::EdgeInsets inset;
        double lineSpacing = 0;
        double interitemSpacing = 0;
        graphics::Size header;
        graphics::Size footer;
    };

    [[nodiscard]] SectionMetrics metrics(CollectionView& view, int section);
    [[nodiscard]] graphics::Size sizeOfItem(CollectionView& view, const IndexPath& indexPath);
    // Lays out one section from `start` along the scroll direction; returns where it ends.
    double prepareSection(CollectionView& view, int section, double start, double crossExtent);
    void pinHeader(const Section& section, const graphics::Rect& visible,
                   const graphics::EdgeInsets& contentInset) const;

    [[nodiscard]] bool isVertical() const { return scrollDirection == ScrollDirection::vertical; }
    // A rectangle from lengths along the scroll direction and across it.
    [[nodiscard]] graphics::Rect oriented(double along, double across, double alongLength,
                                          double acrossLength) const;

    std::vector<Section> sections_;
    graphics::Size contentSize_;
    graphics::Size preparedSize_;
};

} // namespace ui
