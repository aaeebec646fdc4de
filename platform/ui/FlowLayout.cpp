/*
 * Computes the whole layout in prepare. For each section it takes metrics and item sizes from the
 * delegate or the layout's own properties, then stacks the header, leading inset, wrapped lines,
 * trailing inset and footer along the scroll direction, keeping attributes per section. Geometry
 * is worked out as along/across lengths and turned into rectangles by oriented, so one path serves
 * both directions. Queries read the stored sections; only pinned headers are recomputed, from the
 * view's current bounds.
 */
#include "ui/FlowLayout.h"

#include "ui/CollectionView.h"

#include <algorithm>

namespace ui {

using graphics::Rect;
using graphics::Size;

namespace {

// Above the cells, as the platform puts a pinned header.
constexpr int pinnedHeaderZIndex = 1024;

} // namespace

std::shared_ptr<FlowLayout> FlowLayout::make() {
    return std::make_shared<FlowLayout>(Key{});
}

// When vertical, along is y and across is x; when horizontal they swap. So oriented(100, 20, 50,
// 30) is a 30-wide, 50-tall rectangle at (20, 100) vertically.
Rect FlowLayout::oriented(double along, double across, double alongLength,
                          double acrossLength) const {
    return isVertical() ? Rect::make(across, along, acrossLength, alongLength)
                        : Rect::make(along, across, alongLength, acrossLength);
}

// Each value starts from the layout's property and is replaced only when the delegate is a
// CollectionViewDelegateFlowLayout returning a value; an empty optional keeps the default.
FlowLayout::SectionMetrics FlowLayout::metrics(CollectionView& view, int section) {
    SectionMetrics result{sectionInset, minimumLineSpacing, minimumInteritemSpacing,
                          headerReferenceSize, footerReferenceSize};
    auto answers = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view.delegate());
    if (!answers)
        return result;
    result.inset = answers->insetForSectionAt(view, *this, section).value_or(result.inset);
    result.lineSpacing =
        answers->minimumLineSpacingForSectionAt(view, *this, section).value_or(result.lineSpacing);
    result.interitemSpacing = answers->minimumInteritemSpacingForSectionAt(view, *this, section)
                                  .value_or(result.interitemSpacing);
    result.header =
        answers->referenceSizeForHeaderInSection(view, *this, section).value_or(result.header);
    result.footer =
        answers->referenceSizeForFooterInSection(view, *this, section).value_or(result.footer);
    return result;
}

Size FlowLayout::sizeOfItem(CollectionView& view, const IndexPath& indexPath) {
    auto answers = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view.delegate());
    if (!answers)
        return itemSize;
    return answers->sizeForItemAt(view, *this, indexPath).value_or(itemSize);
}

void FlowLayout::prepare() {
    CollectionViewLayout::prepare();
    // Results of the previous pass are dropped first, so a layout with no collection view reports
    // no sections and a zero content size.
    sections_.clear();
    contentSize_ = {};
    auto view = collectionView();
    if (!view)
        return;
    const Rect bounds = view->bounds();
    const auto& inset = view->contentInset();
    preparedSize_ = bounds.size;
    // The cross extent is the bounds less the content inset on the two across edges. Each section
    // then starts where the previous one ended.
    const double crossExtent = isVertical() ? bounds.width() - inset.left - inset.right
                                            : bounds.height() - inset.top - inset.bottom;
    double end = 0;
    const int sections = view->numberOfSections();
    for (int section = 0; section < sections; ++section)
        end = prepareSection(*view, section, end, crossExtent);
    contentSize_ = isVertical() ? Size{crossExtent, end} : Size{end, crossExtent};
}

double FlowLayout::prepareSection(CollectionView& view, int sectionIndex, double start,
                                  double crossExtent) {
    const SectionMetrics m = metrics(view, sectionIndex);
    const bool vertical = isVertical();
    Section section;
    double position = start;

    const double headerLength = vertical ? m.header.height : m.header.width;
    // Only the header's length along the scroll direction decides whether it exists. It always
    // spans the full cross extent and ignores the section inset.
    if (headerLength > 0) {
        section.header =
            LayoutAttributes::forSupplementaryView(elementKindSectionHeader, {sectionIndex, 0});
        section.headerFrame = oriented(position, 0, headerLength, crossExtent);
        section.header->frame = section.headerFrame;
        position += headerLength;
    }

    const double leadAlong = vertical ? m.inset.top : m.inset.left;
    const double trailAlong = vertical ? m.inset.bottom : m.inset.right;
    const double leadAcross = vertical ? m.inset.left : m.inset.top;
    const double trailAcross = vertical ? m.inset.right : m.inset.bottom;
    const double available = crossExtent - leadAcross - trailAcross;
    position += leadAlong;

    double lineStart = position;
    double lineDepth = 0;
    double lineUsed = 0;
    int itemsInLine = 0;
    const int items = view.numberOfItems(sectionIndex);
    for (int item = 0; item < items; ++item) {
        const IndexPath path{sectionIndex, item};
        const Size size = sizeOfItem(view, path);
        const double along = vertical ? size.height : size.width;
        const double across = vertical ? size.width : size.height;
        // A line wraps only once it holds an item, so an item wider than the space still gets a
        // line of its own. Example with 100 available, spacing 10 and items 40 across: the first
        // two use 40, then 90; the third would need 140, so it moves one line depth plus the line
        // spacing further along.
        if (itemsInLine > 0 && lineUsed + m.interitemSpacing + across > available) {
            lineStart += lineDepth + m.lineSpacing;
            lineDepth = 0;
            lineUsed = 0;
            itemsInLine = 0;
        }
        // Items are packed from the leading edge; leftover space stays at the line's trailing end.
        const double offset = itemsInLine > 0 ? lineUsed + m.interitemSpacing : 0;
        auto attributes = LayoutAttributes::forCell(path);
        attributes->frame = oriented(lineStart, leadAcross + offset, along, across);
        section.items.push_back(std::move(attributes));
        lineUsed = offset + across;
        lineDepth = std::max(lineDepth, along);
        ++itemsInLine;
    }
    // With no items, position stays just after the leading inset, so an empty section still takes
    // both insets.
    if (items > 0)
        position = lineStart + lineDepth;
    position += trailAlong;

    const double footerLength = vertical ? m.footer.height : m.footer.width;
    if (footerLength > 0) {
        section.footer =
            LayoutAttributes::forSupplementaryView(elementKindSectionFooter, {sectionIndex, 0});
        section.footer->frame = oriented(position, 0, footerLength, crossExtent);
        position += footerLength;
    }
    // The section frame spans header to footer across the full cross extent;
    // layoutAttributesForElements uses it to skip whole sections.
    section.frame = oriented(start, 0, position - start, crossExtent);
    sections_.push_back(std::move(section));
    return position;
}

// Changes the stored header attributes in place through the shared pointer, so earlier callers see
// the move. The offset is measured from headerFrame on every call, so pinning never accumulates.
void FlowLayout::pinHeader(const Section& section, const Rect& visible,
                           const graphics::EdgeInsets& contentInset) const {
    const bool vertical = isVertical();
    const double original = vertical ? section.headerFrame.minY() : section.headerFrame.minX();
    const double length = vertical ? section.headerFrame.height() : section.headerFrame.width();
    const double visibleStart =
        vertical ? visible.minY() + contentInset.top : visible.minX() + contentInset.left;
    double sectionEnd = vertical ? section.frame.maxY() : section.frame.maxX();
    if (section.footer)
        sectionEnd -= vertical ? section.footer->frame.height() : section.footer->frame.width();
    // The start is clamped between the header's own place and the point where its end meets the
    // footer's start. With original 0, length 40, items ending at 300 and a visible start of 280,
    // start = max(0, min(280, 260)) = 260, so the section's end pushes the header up.
    const double start = std::max(original, std::min(visibleStart, sectionEnd - length));
    section.header->frame = vertical ? section.headerFrame.offsetBy(0, start - original)
                                     : section.headerFrame.offsetBy(start - original, 0);
    section.header->zIndex = pinnedHeaderZIndex;
}

std::vector<std::shared_ptr<LayoutAttributes>>
FlowLayout::layoutAttributesForElements(const Rect& rect) {
    std::vector<std::shared_ptr<LayoutAttributes>> result;
    auto view = collectionView();
    for (const auto& section : sections_) {
        if (!section.frame.intersects(rect))
            continue;
        if (section.header) {
            // Pinning comes before the intersection test, so the header is tested at its pinned
            // place. The visible rectangle is the view's bounds, not the queried rect.
            if (sectionHeadersPinToVisibleBounds && view)
                pinHeader(section, view->bounds(), view->contentInset());
            if (section.header->frame.intersects(rect))
                result.push_back(section.header);
        }
        for (const auto& item : section.items) {
            if (item->frame.intersects(rect))
                result.push_back(item);
        }
        if (section.footer && section.footer->frame.intersects(rect))
            result.push_back(section.footer);
    }
    return result;
}

std::shared_ptr<LayoutAttributes> FlowLayout::layoutAttributesForItem(const IndexPath& indexPath) {
    // Out-of-range sections or items give null; valid paths return the same shared attributes
    // prepare stored.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size()))
        return nullptr;
    const auto& items = sections_[static_cast<size_t>(indexPath.section)].items;
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(items.size()))
        return nullptr;
    return items[static_cast<size_t>(indexPath.item)];
}

std::shared_ptr<LayoutAttributes>
FlowLayout::layoutAttributesForSupplementaryView(const std::string& kind,
                                                 const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size()))
        return nullptr;
    const auto& section = sections_[static_cast<size_t>(indexPath.section)];
    // The index path's item is ignored, since a section has at most one header and one footer. A
    // section without one gives null.
    if (kind == elementKindSectionHeader)
        return section.header;
    if (kind == elementKindSectionFooter)
        return section.footer;
    return nullptr;
}

bool FlowLayout::shouldInvalidateLayout(const Rect& newBounds) {
    // Only a size change asks for a new prepare; a scroll that moves the origin keeps the stored
    // layout.
    return newBounds.size != preparedSize_;
}

} // namespace ui
