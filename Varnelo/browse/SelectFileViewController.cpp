/*
 * Implements the photo-library picker grid. The grid asks this screen for its count, cells, sizes
 * and spacing. A tap goes through selectImage into an asynchronous picture fetch, whose delivery
 * returns on the main queue to imageDidLoad. imageDidLoad stores the row's record and performs the
 * upload segue, and prepare then hands that record to the upload screen. recordAt is the one
 * bounds check used at both ends of the fetch, so a list replaced in between is never read out of
 * range.
 */
#include "Varnelo/browse/SelectFileViewController.h"

#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "Varnelo/browse/UploadFileViewController.h"
#include "Varnelo/media/AssetManager.h"
#include "dispatch/Queue.h"
#include "ui/StoryboardSegue.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace varnelo {
namespace {

constexpr double itemsPerRow = 3;
constexpr double itemWidthTrim = 2.5;
constexpr double rowsPerFrame = 6;
constexpr double interitemSpacing = 2;
constexpr double lineSpacing = 1.5;

} // namespace

std::shared_ptr<SelectFileViewController> SelectFileViewController::make() {
    return std::make_shared<SelectFileViewController>(Key{});
}

SelectFileViewController::SelectFileViewController(Key) {
    // The action is registered so the scene's next button resolves, but its handler is empty and
    // tapping it changes nothing.
    registerAction(nextAction, [](const std::shared_ptr<ui::Responder>&) {});
}

void SelectFileViewController::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void SelectFileViewController::setImages(std::vector<Images> images) {
    assert(dispatch::isMainThread());
    images_ = std::move(images);
}

void SelectFileViewController::selectImage(const ui::IndexPath& indexPath) {
    // An out-of-range row is dropped here, before any fetch starts.
    const Images* record = recordAt(indexPath);
    if (!record)
        return;
    // The delivery comes on the image source's queue; the screen and its list belong to the
    // main queue, so it goes there before reading or writing either.
    AssetManager::shared().fetchImage({record->identifier.value_or("")}, imageTargetSize,
                                      [weak = ui::weakSelf(this), indexPath](
                                          std::shared_ptr<const graphics::Image>, foundation::Url) {
                                          // Only the index path travels with the delivery; the
                                          // delivered image and URL are ignored, and imageDidLoad
                                          // re-reads the row from the list as it stands then.
                                          dispatch::Queue::main().async([weak, indexPath] {
                                              if (auto self = weak.lock())
                                                  self->imageDidLoad(indexPath);
                                          });
                                      });
}

void SelectFileViewController::imageDidLoad(const ui::IndexPath& indexPath) {
    assert(dispatch::isMainThread());
    const Images* record = recordAt(indexPath);
    if (!record)
        return;
    // The record is stored before the segue because prepare reads it during performSegue.
    imageToUpload_ = *record;
    // shared_from_this needs the screen to be owned by a shared_ptr, which make() provides.
    performSegue(uploadSegue, shared_from_this());
}

void SelectFileViewController::prepare(ui::StoryboardSegue& segue,
                                       const std::shared_ptr<ui::Responder>&) {
    if (segue.identifier() != uploadSegue)
        return;
    if (auto upload = std::dynamic_pointer_cast<UploadFileViewController>(segue.destination()))
        upload->setSelectedImage(imageToUpload_);
}

// The section is ignored, so the grid has one section holding every item.
int SelectFileViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(images_.size());
}

std::shared_ptr<ui::CollectionViewCell>
SelectFileViewController::cellForItemAt(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = view.dequeueReusableCell(cellIdentifier, indexPath);
    if (std::dynamic_pointer_cast<GifsCollectionViewCell>(cell))
        return cell;
    return ui::CollectionViewCell::make();
}

std::optional<graphics::Size> SelectFileViewController::sizeForItemAt(ui::CollectionView& view,
                                                                      ui::CollectionViewLayout&,
                                                                      const ui::IndexPath&) {
    const auto frame = view.frame();
    // For example, a 375 by 600 frame gives items 122.5 wide and 100 high: three items and two
    // 2-point gaps take 371.5, so three fit in a row.
    return graphics::Size{frame.width() / itemsPerRow - itemWidthTrim,
                          frame.height() / rowsPerFrame};
}

std::optional<double>
SelectFileViewController::minimumInteritemSpacingForSectionAt(ui::CollectionView&,
                                                              ui::CollectionViewLayout&, int) {
    return interitemSpacing;
}

std::optional<double>
SelectFileViewController::minimumLineSpacingForSectionAt(ui::CollectionView&,
                                                         ui::CollectionViewLayout&, int) {
    return lineSpacing;
}

void SelectFileViewController::didSelectItemAt(ui::CollectionView&,
                                               const ui::IndexPath& indexPath) {
    selectImage(indexPath);
}

const Images* SelectFileViewController::recordAt(const ui::IndexPath& indexPath) const {
    // A negative row or one past the end gives null; with 5 items, row 5 gives null.
    if (indexPath.row() < 0 || indexPath.row() >= static_cast<int>(images_.size()))
        return nullptr;
    return &images_[static_cast<size_t>(indexPath.row())];
}

} // namespace varnelo
