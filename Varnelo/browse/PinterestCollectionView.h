#pragma once

#include "Varnelo/browse/PinterestLayoutDelegate.h"
#include "Varnelo/service/GifContent.h"
#include "foundation/Url.h"
#include "ui/CollectionView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnelo {

class GifImageCollectionViewCell;

// The scrolling grid of items that the search, category, favourites and profile screens embed:
// its own data source, delegate and, on a PinterestLayout, the layout's delegate. Each cell
// loops its item's fixed-width MP4 preview, found in or downloaded to the media cache off the
// main thread. A screen feeds it pages with setData and hears from it through the handlers.
//
// Paging: the grid asks for the next page once the cell 15 places before the end is about to
// be shown, then asks no more until a data update has finished inserting its rows, however
// long the screen takes (or if it never answers). Main queue only.
class PinterestCollectionView : public ui::CollectionView,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout,
                                public PinterestLayoutDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* cellIdentifier = "RelatedGifsCollectionViewCell";
    static constexpr const char* headerIdentifier = "HeadCollectionReusableView";
    static constexpr int loadMoreDistance = 15;
    static constexpr double decelerationRateSetting = 90.0;
    static constexpr double gridFadeDuration = 0.8;
    static constexpr double cellFadeDuration = 0.4;

    // Registers the nib of the section header (headerIdentifier).
    static void registerHeaderNib();
    // What a storyboard or nib does to build the grid (no other way makes one): registers the
    // cell and header nibs and, on a PinterestLayout, wires the grid to itself and hides it
    // until the first data update. Both nibs must be registered (registerBrowseNibs).
    static std::shared_ptr<PinterestCollectionView>
    make(const graphics::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    PinterestCollectionView(Key, const graphics::Rect& frame);
    ~PinterestCollectionView() override;

    // The items shown, in display order: item i is the cell at row i of section 0.
    [[nodiscard]] const std::vector<Content>& data() const { return data_; }
    // The paging latch: set when the grid asks for a page, cleared when a data update has
    // inserted its rows.
    [[nodiscard]] bool isFetchingData() const { return isFetchingData_; }

    std::function<void()> loadMoreDataHandler;
    // Kept for the profile screen; the grid never calls it (a tap opens the detail screen).
    std::function<void(const Content&)> didTapItemHandler;
    std::function<void()> requestUpdateHandler;
    std::function<void(graphics::Point contentOffset)> scrollInsetsHandler;

    // Replaces the list (append false: scroll to the top, remove the old items one batch each,
    // last first, then insert the new ones in one batch) or adds to its end (one batch), then
    // fades the grid in. Nothing happens for none.
    void setData(const std::optional<std::vector<Content>>& items, bool append);
    // Empties the list item by item, last first, one batch update each.
    void removeAllItems();
    // Opens the detail screen for the item over the full screen, from the nearest view
    // controller; nothing happens without one or for a row outside the list.
    void presentDetail(const ui::IndexPath& indexPath);
    // What the detail screen calls after a favourite toggle.
    void requestUpdate();

    // The item count of any section is the length of the list; the layout reads it here.
    [[nodiscard]] int numberOfItems(int section) override;

    // Data source.
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&,
                                                          const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView>
    viewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                      const ui::IndexPath& indexPath) override;

    // Delegate.
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    void didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    // Flow-layout answers, for a grid given a flow layout instead.
    std::optional<graphics::EdgeInsets>
    insetForSectionAt(ui::CollectionView&, ui::CollectionViewLayout&, int section) override;
    std::optional<graphics::Size> referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                  ui::CollectionViewLayout&,
                                                                  int section) override;

    // The layout's question: the item's `original` height, scaled for the device.
    double heightForItem(const ui::IndexPath& indexPath) override;

private:
    void insertItemsFrom(size_t from);
    void checkLoadMore(int row);
    // Runs off the main thread; the result reaches the cell on the main queue, unless the cell
    // was reused in the meantime.
    using CellBox = std::shared_ptr<GifImageCollectionViewCell>;
    static void loadCellMedia(const std::shared_ptr<CellBox>& box, std::uint64_t configuration,
                              const std::string& id, const std::string& mp4);
    static void deliverMedia(GifImageCollectionViewCell& cell, std::uint64_t configuration,
                             const std::optional<foundation::Url>& localFile,
                             const std::string& remoteUrl);

    std::vector<Content> data_;
    bool isFetchingData_ = false;
};

} // namespace varnelo
