/*
 * A staggered grid that is its own data source and delegate and answers its layout's height
 * questions. setData appends items or replaces the list, and inserts the new rows in one batch
 * that locks scrolling until it ends. Each cell's video is fetched through the cache off the main
 * queue and handed back on it, checked against the cell's reuse count. Reaching a row near the end
 * asks for more once per fetch, a tap presents the detail screen, and scrolling and favourite
 * toggles are passed on through the handlers.
 */
#include "Varnelo/browse/PinterestCollectionView.h"

#include "Varnelo/browse/GifImageCollectionViewCell.h"
#include "Varnelo/browse/PinterestLayout.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/media/CacheManager.h"
#include "Varnelo/service/ItemDimension.h"
#include "Varnelo/ui/SceneLayout.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Queue.h"
#include "foundation/NotificationCenter.h"
#include "ui/CollectionReusableView.h"
#include "ui/Device.h"
#include "ui/Nib.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace varnelo {
namespace {

// The height an item gets when its row is out of range or its original rendition gives no height.
constexpr double heightWithoutOriginal = 120.0;

// Returns the fixed-width MP4 address, or null when any level of the chain is missing. The pointer
// points into the item, so it is valid only as long as the item.
const std::string* fixedWidthMp4(const Content& item) {
    if (!item.images || !item.images->fixedWidth || !item.images->fixedWidth->mp4)
        return nullptr;
    return &*item.images->fixedWidth->mp4;
}

} // namespace

std::shared_ptr<PinterestCollectionView>
PinterestCollectionView::make(const graphics::Rect& frame,
                              std::shared_ptr<ui::CollectionViewLayout> layout) {
    auto grid = std::make_shared<PinterestCollectionView>(Key{}, frame);
    grid->setCollectionViewLayout(layout);
    const auto cellNib = ui::Nib::named(cellIdentifier);
    const auto headerNib = ui::Nib::named(headerIdentifier);
    // Both nibs must be registered first, or the assert stops a debug build.
    assert(cellNib && headerNib && "registerBrowseNibs() has not run");
    grid->registerNib(cellNib, cellIdentifier);
    grid->registerNib(headerNib, ui::elementKindSectionHeader, headerIdentifier);
    grid->setDecelerationRate(decelerationRateSetting);
    // The grid wires itself up only for a PinterestLayout: it becomes the layout's delegate and
    // its own delegate and data source, and it starts invisible until setData fades it in. Any
    // other layout gets a grid with neither.
    if (auto pinterest = std::dynamic_pointer_cast<PinterestLayout>(layout)) {
        pinterest->delegate = grid;
        grid->setDelegate(grid);
        grid->setDataSource(grid);
        grid->setAlpha(0);
    }
    return grid;
}

void PinterestCollectionView::registerHeaderNib() {
    // The grid registers a header but its layout never shows one: an empty view will do.
    ui::Nib::registerNib(headerIdentifier, [](const std::shared_ptr<ui::Responder>&) {
        return std::vector<std::shared_ptr<ui::View>>{ui::CollectionReusableView::make()};
    });
}

PinterestCollectionView::PinterestCollectionView(Key, const graphics::Rect& frame)
    : ui::CollectionView(frame) {}

PinterestCollectionView::~PinterestCollectionView() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    // Ends the visible cells' end-of-video observations.
    for (const auto& cell : visibleCells()) {
        if (auto gifCell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell))
            center.removeObserver(gifCell.get());
    }
}

// Data updates.

void PinterestCollectionView::setData(const std::optional<std::vector<Content>>& items,
                                      bool append) {
    // A missing list changes nothing. An empty list still runs insertItemsFrom, which just unlocks
    // scrolling and clears the fetching flag.
    if (!items)
        return;
    // A grid not yet laid out (off screen) has not read its count; it must know the old one
    // before the list changes, or the batches below could not account for the change.
    static_cast<void>(ui::CollectionView::numberOfItems(0));
    size_t from = data_.size();
    // Replacing a non-empty list scrolls to the top and removes every row, then inserts from index
    // 0. Appending inserts from the old count: with 30 old and 20 new items, rows 30 to 49 are
    // inserted.
    if (!data_.empty() && !append) {
        scrollToItem(ui::IndexPath::make(0, 0), ui::ScrollPosition::top, false);
        removeAllItems();
        from = 0;
    }
    data_.insert(data_.end(), items->begin(), items->end());
    insertItemsFrom(from);
    // Fades the grid in from the zero alpha that make gave it, after every accepted update.
    ui::View::animate(gridFadeDuration, [weak = ui::weakSelf(this)] {
        if (auto self = weak.lock())
            self->setAlpha(1);
    });
}

void PinterestCollectionView::removeAllItems() {
    // Counts down from the last row with one batch per row, so each erase leaves unchanged the
    // lower indices that later batches use. A batch whose index is already past the end does
    // nothing.
    for (size_t index = data_.size(); index-- > 0;) {
        performBatchUpdates([weak = ui::weakSelf(this), index] {
            auto self = weak.lock();
            if (!self || index >= self->data_.size())
                return;
            self->data_.erase(self->data_.begin() + static_cast<std::ptrdiff_t>(index));
            self->deleteItems({ui::IndexPath::make(static_cast<int>(index), 0)});
        });
    }
}

void PinterestCollectionView::insertItemsFrom(size_t from) {
    // Scrolling stays off while rows are inserted and comes back in the batch's completion.
    setScrollEnabled(false);
    if (from < data_.size()) {
        performBatchUpdates(
            [weak = ui::weakSelf(this), from] {
                auto self = weak.lock();
                if (!self)
                    return;
                for (size_t row = from; row < self->data_.size(); ++row)
                    self->insertItems({ui::IndexPath::make(static_cast<int>(row), 0)});
                self->layoutIfNeeded();
                self->layoutSubviews();
            },
            [weak = ui::weakSelf(this)](bool) {
                auto self = weak.lock();
                if (!self)
                    return;
                self->setScrollEnabled(true);
                // Clearing the flag here lets checkLoadMore ask for the next page.
                self->isFetchingData_ = false;
                self->collectionViewLayout()->invalidateLayout();
            });
    } else {
        setScrollEnabled(true);
        isFetchingData_ = false;
    }
    collectionViewLayout()->invalidateLayout();
}

int PinterestCollectionView::numberOfItems(int /*section*/) {
    return static_cast<int>(data_.size());
}

// Data source.

int PinterestCollectionView::numberOfItemsInSection(ui::CollectionView&, int /*section*/) {
    return static_cast<int>(data_.size());
}

std::shared_ptr<ui::CollectionViewCell>
PinterestCollectionView::cellForItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    auto cell = dequeueReusableCell(cellIdentifier, indexPath);
    auto gifCell = std::dynamic_pointer_cast<GifImageCollectionViewCell>(cell);
    // A cell of another type, a row out of range or an item without a fixed-width MP4 is returned
    // as dequeued, with no video requested.
    if (!gifCell || indexPath.item < 0 || static_cast<size_t>(indexPath.item) >= data_.size())
        return cell;
    const auto& item = data_[static_cast<size_t>(indexPath.item)];
    const auto* mp4 = fixedWidthMp4(item);
    if (!mp4)
        return cell;
    if (auto players = gifCell->playerContainer())
        players->setBackgroundColor(graphics::Color::clear());
    // The cell travels in a box that the answer empties, so whatever thread lets go of the
    // work and its completion, the cell itself is only ever released on the main queue.
    auto box = std::make_shared<CellBox>(gifCell);
    dispatch::Queue::global(dispatch::QualityOfService::userInteractive)
        .async([box, configuration = gifCell->configuration(), id = item.id.value_or(""),
                remote = *mp4] { loadCellMedia(box, configuration, id, remote); });
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
PinterestCollectionView::viewForSupplementaryElementOfKind(ui::CollectionView&,
                                                           const std::string& /*kind*/,
                                                           const ui::IndexPath& indexPath) {
    // Every kind asked for gets the same empty header.
    return dequeueReusableSupplementaryView(ui::elementKindSectionHeader, headerIdentifier,
                                            indexPath);
}

// Media.

void PinterestCollectionView::loadCellMedia(const std::shared_ptr<CellBox>& box,
                                            std::uint64_t configuration, const std::string& id,
                                            const std::string& mp4) {
    // The cache is asked by id and address. A failure is not reported; it just leaves localFile
    // empty.
    CacheManager::shared().loadFile(
        id, mp4, [box, configuration, mp4](const Result<foundation::Url>& result) {
            std::optional<foundation::Url> localFile;
            if (result.isSuccess())
                localFile = result.value();
            dispatch::Queue::main().async(
                [cell = std::exchange(*box, nullptr), configuration, localFile, mp4] {
                    if (cell)
                        deliverMedia(*cell, configuration, localFile, mp4);
                });
        });
}

void PinterestCollectionView::deliverMedia(GifImageCollectionViewCell& cell,
                                           std::uint64_t configuration,
                                           const std::optional<foundation::Url>& localFile,
                                           const std::string& remoteUrl) {
    assert(dispatch::isMainThread());
    // The cell now shows another item: this answer is for the one it let go of.
    if (cell.configuration() != configuration)
        return;
    // A cached local file wins; the remote address is used only when the cache gave none.
    if (localFile) {
        cell.play(*localFile);
        return;
    }
    // An address from the service's JSON must not reach a local file or another protocol
    // through the player.
    const auto remote = foundation::Url::parse(remoteUrl);
    // An address that does not parse, or that uses another scheme, leaves the cell without a
    // video.
    if (remote && remote->isHttpOrHttps())
        cell.play(*remote);
}

// Delegate.

void PinterestCollectionView::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                                              const ui::IndexPath& indexPath) {
    // Each cell starts transparent and fades in over cellFadeDuration every time it is displayed.
    cell.setAlpha(0);
    ui::View::animate(cellFadeDuration, [&cell] { cell.setAlpha(1); });
    checkLoadMore(indexPath.item);
}

void PinterestCollectionView::checkLoadMore(int row) {
    const auto count = static_cast<int>(data_.size());
    // Fires at one exact row only: with 30 items and a distance of 5, displaying row 25 asks for
    // more. The flag blocks repeats until insertItemsFrom clears it.
    if (count == 0 || row != count - loadMoreDistance || isFetchingData_)
        return;
    isFetchingData_ = true;
    if (loadMoreDataHandler) {
        // Calling a copy keeps the handler alive even if the call replaces loadMoreDataHandler.
        auto handler = loadMoreDataHandler;
        handler();
    }
}

void PinterestCollectionView::didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    presentDetail(indexPath);
}

void PinterestCollectionView::scrollViewDidScroll(ui::ScrollView&) {
    if (scrollInsetsHandler) {
        auto handler = scrollInsetsHandler;
        handler(contentOffset());
    }
}

void PinterestCollectionView::presentDetail(const ui::IndexPath& indexPath) {
    const auto host = parentViewController(*this);
    // Nothing is presented without a hosting controller, for a row out of range, or when the scene
    // cannot be made.
    if (!host || indexPath.item < 0 || static_cast<size_t>(indexPath.item) >= data_.size())
        return;
    auto detail =
        scene::instantiate<GifDetailViewController>(GifDetailViewController::sceneIdentifier);
    if (!detail)
        return;
    detail->modalPresentationStyle = ui::ModalPresentationStyle::overFullScreen;
    detail->setGif(data_[static_cast<size_t>(indexPath.item)]);
    // A favourite toggle on the detail screen reaches requestUpdateHandler through the grid. The
    // grid is held weakly, so the screen does not keep it alive.
    detail->favoriteButtonHandler = [weak = ui::weakSelf(this)] {
        if (auto self = weak.lock())
            self->requestUpdate();
    };
    host->present(detail, true);
}

void PinterestCollectionView::requestUpdate() {
    if (requestUpdateHandler) {
        auto handler = requestUpdateHandler;
        handler();
    }
}

// Layout answers.

std::optional<graphics::EdgeInsets>
PinterestCollectionView::insetForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&,
                                           int /*section*/) {
    // Every section gets 50 above and 8 on each side.
    return graphics::EdgeInsets{.top = 50, .left = 8, .bottom = 0, .right = 8};
}

std::optional<graphics::Size> PinterestCollectionView::referenceSizeForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, int /*section*/) {
    // The header is as wide as the grid and 250 high, though registerHeaderNib gives it no
    // content.
    return graphics::Size{frame().size.width, 250};
}

double PinterestCollectionView::heightForItem(const ui::IndexPath& indexPath) {
    if (indexPath.item < 0 || static_cast<size_t>(indexPath.item) >= data_.size())
        return heightWithoutOriginal;
    const auto height = itemDimension(renditionField(data_[static_cast<size_t>(indexPath.item)],
                                                     &Gif::original, &FixedHeight::height));
    if (!height)
        return heightWithoutOriginal;
    const bool isPad = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad;
    // The original rendition's height is scaled: 200 becomes 230 on a phone and 500 on a pad.
    return *height * (isPad ? 2.5 : 1.15);
}

} // namespace varnelo
