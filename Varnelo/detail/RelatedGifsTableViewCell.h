#pragma once

#include "Varnelo/service/GifContent.h"
#include "foundation/Error.h"
#include "graphics/Geometry.h"
#include "services/ProgressOverlayState.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <optional>

namespace varnelo {

// The related-items row: a table row of small looping previews that fills itself. Woken from
// its scene, it shows the dimming "Loading..." overlay, asks the service once for a search of
// "funny" and, when a page comes, shows each of its items as a playing preview with rounded
// corners that fades in whenever it is about to be displayed; the overlay goes 1.0 s after the
// reload. When no page is stored (an error, no page, the row gone) the overlay this row showed
// is lifted at once, and never one shown later by someone else. It is its collection view's
// data source and delegate. Only a scene makes it. Main queue only.
class RelatedGifsTableViewCell : public ui::TableViewCell,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* className = "Varnelo.RelatedGifsTableViewCell";
    static constexpr const char* loadingStatus = "Loading...";
    static constexpr const char* relatedQuery = "funny";
    static constexpr double overlayHideDelay = 1.0;
    static constexpr double previewCornerRadius = 2.5;
    static constexpr double fadeInDuration = 0.7;

    // Any left out stays unconnected.
    struct Outlets {
        std::weak_ptr<ui::CollectionView> collectionView{};
    };

    // The scene's way to make the row; it connects the outlet, then wakes the row.
    static std::shared_ptr<RelatedGifsTableViewCell> make();
    // The row as the upload scene lays it out at `size`: a horizontal strip of square previews
    // across the middle, built and connected; woken by its table.
    static std::shared_ptr<RelatedGifsTableViewCell> makeWithViews(graphics::Size size);
    // Making the row in code is not supported: this stops the program.
    [[noreturn]] static void makeWithStyle(ui::TableViewCellStyle style,
                                           const std::string& reuseIdentifier);
    explicit RelatedGifsTableViewCell(Key);

    // Stores the outlet; done before the row wakes.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::CollectionView> collectionView() const {
        return outlets_.collectionView.lock();
    }
    // Called with the tapped item; no screen sets it.
    std::function<void(Content)> relatedGifDidTap;
    // The page the request returned; absent until a successful answer.
    [[nodiscard]] const std::optional<GifContent>& relatedGifs() const { return relatedGifs_; }

    void awakeFromNib() override;
    // Registers the item nib and becomes the collection view's delegate and data source.
    void setupCollectionView();
    // The request's answer, on the main queue.
    void relatedGifsLoaded(std::optional<GifContent> page, std::optional<foundation::Error> error);
    // The request's completion: the answer goes to the row while it lives; for a row that is
    // gone, the error is printed and the overlay display it showed is lifted.
    static void handleAnswer(const std::weak_ptr<RelatedGifsTableViewCell>& row,
                             services::ProgressOverlayDisplay shown, std::optional<GifContent> page,
                             std::optional<foundation::Error> error);

    // Collection view data source and delegate.
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                         const ui::IndexPath&) override;
    void didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override;

private:
    [[nodiscard]] std::shared_ptr<ui::CollectionViewCell> makeCell(ui::CollectionView& view,
                                                                   const ui::IndexPath& indexPath);
    void showRelatedGifs();
    // An answer that stores nothing: the error goes to the console, the overlay goes at once.
    static void dropAnswer(const std::optional<foundation::Error>& error,
                           services::ProgressOverlayDisplay shown);

    Outlets outlets_;
    std::optional<GifContent> relatedGifs_;
    services::ProgressOverlayDisplay overlayDisplay_{};
};

} // namespace varnelo
