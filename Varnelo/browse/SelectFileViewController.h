#pragma once

#include "Varnelo/media/Images.h"
#include "graphics/Geometry.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/ViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace services {
class AnimationView;
}

namespace varnelo {

// The size at which a chosen item's picture is fetched.
inline constexpr graphics::Size imageTargetSize{800, 600};

// The grid of photo-library items to upload, one per entry of images(), three to a row. Choosing
// an item fetches its picture; once it arrives the screen stores the item's record as it stands
// in images() and shows the upload screen through "uploadSegue", handing that record over. Every
// fetch that delivers performs the segue once; a fetch that finds nothing does nothing. Nothing
// in the app fills the list. Main queue only.
class SelectFileViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr const char* sceneIdentifier = "SelectFileViewController";
    static constexpr const char* cellIdentifier = "LibraryCell";
    static constexpr const char* uploadSegue = "uploadSegue";
    static constexpr const char* nextAction = "nextBtnDidTap:";

    static std::shared_ptr<SelectFileViewController> make();
    explicit SelectFileViewController(Key);

    // The views the scene makes for the screen; the grid's data source and delegate are this
    // screen.
    struct Outlets {
        std::weak_ptr<services::AnimationView> animationView;
        std::weak_ptr<ui::CollectionView> collectionView;
    };
    // Keeps the scene's views, before the view is used.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<services::AnimationView> animationView() const {
        return outlets_.animationView.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::CollectionView> collectionView() const {
        return outlets_.collectionView.lock();
    }

    // The items shown, in grid order.
    [[nodiscard]] const std::vector<Images>& images() const { return images_; }
    // Replaces the items; the grid shows them from its next reload.
    void setImages(std::vector<Images> images);
    // The record of the last item whose picture arrived.
    [[nodiscard]] const std::optional<Images>& imageToUpload() const { return imageToUpload_; }

    // Fetches the picture of the item at the row through AssetManager::shared(), with the
    // item's identifier (or "" when it has none) at imageTargetSize. The delivery, on the image
    // source's queue, comes back to imageDidLoad on the main queue while the screen lives.
    void selectImage(const ui::IndexPath& indexPath);
    // On the main queue: stores the record at the row unchanged and performs "uploadSegue"; a
    // row no longer in images() does neither.
    void imageDidLoad(const ui::IndexPath& indexPath);

    // Hands imageToUpload() to an upload screen reached through "uploadSegue"; any other segue
    // or destination is left alone.
    void prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>& sender) override;

    int numberOfItemsInSection(ui::CollectionView& view, int section) override;
    // The dequeued card cell, left as it comes; a newly made plain cell when the identifier
    // gives a cell of another class.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& view,
                                                          const ui::IndexPath& indexPath) override;
    std::optional<graphics::Size> sizeForItemAt(ui::CollectionView& view,
                                                ui::CollectionViewLayout& layout,
                                                const ui::IndexPath& indexPath) override;
    std::optional<double> minimumInteritemSpacingForSectionAt(ui::CollectionView& view,
                                                              ui::CollectionViewLayout& layout,
                                                              int section) override;
    std::optional<double> minimumLineSpacingForSectionAt(ui::CollectionView& view,
                                                         ui::CollectionViewLayout& layout,
                                                         int section) override;
    void didSelectItemAt(ui::CollectionView& view, const ui::IndexPath& indexPath) override;

private:
    [[nodiscard]] const Images* recordAt(const ui::IndexPath& indexPath) const;

    Outlets outlets_;
    std::vector<Images> images_;
    std::optional<Images> imageToUpload_;
};

} // namespace varnelo
