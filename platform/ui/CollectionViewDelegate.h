#pragma once

#include "graphics/Geometry.h"
#include "ui/IndexPath.h"
#include "ui/ScrollView.h"

#include <optional>
#include <string>

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;
class CollectionReusableView;

// What a collection view tells as elements come and go and the user selects. It is also the
// view's scroll-view delegate. The bases are virtual, so one object may adopt this, the flow
// layout answers and a table's delegate together.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
public:
    // Just before a cell enters the visible set (it is already in the view, placed).
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    // After a cell left the visible set (it is out of the view and waits for reuse).
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
    virtual void willDisplaySupplementaryView(CollectionView&, CollectionReusableView&,
                                              const std::string& /*kind*/, const IndexPath&) {}
    virtual void didEndDisplayingSupplementaryView(CollectionView&, CollectionReusableView&,
                                                   const std::string& /*kind*/, const IndexPath&) {}
    virtual bool shouldSelectItemAt(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAt(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAt(CollectionView&, const IndexPath&) {}
};

// The answers a FlowLayout asks of its collection view's delegate; each empty answer leaves
// the layout's own value.
class CollectionViewDelegateFlowLayout : public virtual CollectionViewDelegate {
public:
    virtual std::optional<graphics::Size> sizeForItemAt(CollectionView&, CollectionViewLayout&,
                                                        const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<graphics::EdgeInsets>
    insetForSectionAt(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double>
    minimumLineSpacingForSectionAt(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double>
    minimumInteritemSpacingForSectionAt(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<graphics::Size>
    referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<graphics::Size>
    referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
};

} // namespace ui
