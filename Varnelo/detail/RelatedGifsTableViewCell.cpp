/*
 * Runs the related-items row. On wake it shows the loading overlay, keeps its display handle,
 * sends one search request, and makes itself the data source and delegate of its collection view.
 * The completion goes through handleAnswer, which hands the answer to relatedGifsLoaded while the
 * row lives and to dropAnswer once it is gone. A stored page triggers a reload on a later
 * main-queue turn, after which the spinner is hidden with a delay. Every data-source and delegate
 * method reads relatedGifs_ and treats an absent page or absent data as empty.
 */
#include "Varnelo/detail/RelatedGifsTableViewCell.h"

#include "Varnelo/detail/RelatedGifsCollectionViewCell.h"
#include "Varnelo/service/GifManager.h"
#include "Varnelo/ui/SpinnerManager.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "ui/FatalError.h"
#include "ui/FlowLayout.h"
#include "ui/Nib.h"
#include "ui/WeakSelf.h"

#include <cassert>

namespace varnelo {
namespace {

// Left and right section inset of the strip.
constexpr double margin = 16;
// Items are square, and the strip is exactly one item high.
constexpr double previewSide = 100;
constexpr double previewSpacing = 8;

} // namespace

std::shared_ptr<RelatedGifsTableViewCell> RelatedGifsTableViewCell::make() {
    return std::make_shared<RelatedGifsTableViewCell>(Key{});
}

std::shared_ptr<RelatedGifsTableViewCell>
RelatedGifsTableViewCell::makeWithViews(graphics::Size size) {
    auto row = make();
    row->setBackgroundColor(graphics::Color::black());
    auto layout = ui::FlowLayout::make();
    layout->scrollDirection = ui::ScrollDirection::horizontal;
    layout->itemSize = {previewSide, previewSide};
    layout->minimumLineSpacing = previewSpacing;
    layout->sectionInset = {0, margin, 0, margin};
    auto previews = ui::CollectionView::make(
        graphics::Rect::make(0, (size.height - previewSide) / 2, size.width, previewSide), layout);
    previews->setBackgroundColor(graphics::Color::black());
    row->contentView()->addSubview(previews);
    row->connect({.collectionView = previews});
    return row;
}

void RelatedGifsTableViewCell::makeWithStyle(ui::TableViewCellStyle, const std::string&) {
    ui::unimplementedInitializer(className, "init(style:reuseIdentifier:)");
}

RelatedGifsTableViewCell::RelatedGifsTableViewCell(Key)
    : ui::TableViewCell(ui::TableViewCellStyle::defaultStyle, {}) {}

void RelatedGifsTableViewCell::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void RelatedGifsTableViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // The display handle is both stored and captured by the completion, so the exact display can
    // still be lifted after the row is gone.
    overlayDisplay_ = SpinnerManager::shared().show(loadingStatus, true);
    // Asks for page 0 of a search for relatedQuery; the row is captured weakly, so a pending
    // request does not keep it alive.
    GifManager::shared().fetch(relatedQuery, ApiEndPoint::search, 0,
                               [weak = ui::weakSelf(this),
                                shown = overlayDisplay_](std::optional<GifContent> page,
                                                         std::optional<foundation::Error> error) {
                                   handleAnswer(weak, shown, std::move(page), std::move(error));
                               });
    setupCollectionView();
}

void RelatedGifsTableViewCell::setupCollectionView() {
    const auto view = collectionView();
    // Without a connected view nothing is registered or served, though the request is already on
    // its way.
    if (!view)
        return;
    view->registerNib(ui::Nib::named(RelatedGifsCollectionViewCell::nibName),
                      RelatedGifsCollectionViewCell::nibName);
    // shared_from_this needs the row to be owned by a shared_ptr, which make() provides through
    // make_shared.
    const auto self = std::static_pointer_cast<RelatedGifsTableViewCell>(shared_from_this());
    view->setDelegate(self);
    view->setDataSource(self);
}

void RelatedGifsTableViewCell::handleAnswer(const std::weak_ptr<RelatedGifsTableViewCell>& row,
                                            services::ProgressOverlayDisplay shown,
                                            std::optional<GifContent> page,
                                            std::optional<foundation::Error> error) {
    assert(dispatch::isMainThread());
    // lock() fails once the row is destroyed; then nothing is stored and only the display captured
    // at wake is lifted.
    if (const auto self = row.lock())
        self->relatedGifsLoaded(std::move(page), std::move(error));
    else
        dropAnswer(error, shown);
}

void RelatedGifsTableViewCell::relatedGifsLoaded(std::optional<GifContent> page,
                                                 std::optional<foundation::Error> error) {
    // An error wins even when a page came with it; either way the row keeps whatever page it held
    // before.
    if (error || !page) {
        dropAnswer(error, overlayDisplay_);
        return;
    }
    relatedGifs_ = std::move(page);
    // The lambda holds the row strongly, so it lives until showRelatedGifs runs on that later
    // turn.
    dispatch::Queue::main().async([self = std::static_pointer_cast<RelatedGifsTableViewCell>(
                                       shared_from_this())] { self->showRelatedGifs(); });
}

void RelatedGifsTableViewCell::showRelatedGifs() {
    if (const auto view = collectionView())
        view->reloadData();
    // Unlike dropAnswer, this passes the delay and not the stored display handle.
    SpinnerManager::shared().hide(overlayHideDelay, false);
}

// Without this the dimming overlay would cover the app for good: only a stored page dismisses
// it otherwise.
void RelatedGifsTableViewCell::dropAnswer(const std::optional<foundation::Error>& error,
                                          services::ProgressOverlayDisplay shown) {
    if (error)
        foundation::print(error->description);
    SpinnerManager::shared().hideDisplay(shown);
}

int RelatedGifsTableViewCell::numberOfItemsInSection(ui::CollectionView&, int) {
    // No page, or a page without data, counts as zero items, so the strip is empty before an
    // answer.
    if (!relatedGifs_ || !relatedGifs_->data)
        return 0;
    return static_cast<int>(relatedGifs_->data->size());
}

std::shared_ptr<ui::CollectionViewCell>
RelatedGifsTableViewCell::cellForItemAt(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    return makeCell(view, indexPath);
}

std::shared_ptr<ui::CollectionViewCell>
RelatedGifsTableViewCell::makeCell(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    // The nib name doubles as the reuse identifier registered in setupCollectionView; the cast
    // yields null if a different cell type comes back.
    auto cell = std::dynamic_pointer_cast<RelatedGifsCollectionViewCell>(
        view.dequeueReusableCell(RelatedGifsCollectionViewCell::nibName, indexPath));
    if (!relatedGifs_ || !relatedGifs_->data)
        return cell;
    // at() throws std::out_of_range for a row past the page; rows come from
    // numberOfItemsInSection, which counts the same data.
    const Content item = relatedGifs_->data->at(static_cast<size_t>(indexPath.row()));
    const auto player = cell->gifPlayer();
    // A cell whose player outlet is gone is returned without content.
    if (!player)
        return cell;
    // Configured on every dequeue, so a reused cell switches to the new item.
    player->play(item);
    player->setAspect(media::VideoGravity::resizeAspectFill);
    player->layer()->setCornerRadius(previewCornerRadius);
    player->setClipsToBounds(true);
    return cell;
}

void RelatedGifsTableViewCell::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell& cell,
                                               const ui::IndexPath&) {
    // Every display starts the cell invisible, so cells scrolled back into view fade in again over
    // fadeInDuration.
    cell.setAlpha(0);
    ui::View::animate(fadeInDuration, [&cell] { cell.setAlpha(1); });
}

void RelatedGifsTableViewCell::didSelectItemAt(ui::CollectionView&,
                                               const ui::IndexPath& indexPath) {
    if (!relatedGifs_ || !relatedGifs_->data || !relatedGifDidTap)
        return;
    // Copied before the call so the handler stays alive even if it replaces relatedGifDidTap while
    // running.
    const auto handler = relatedGifDidTap;
    handler(relatedGifs_->data->at(static_cast<size_t>(indexPath.row())));
}

} // namespace varnelo
