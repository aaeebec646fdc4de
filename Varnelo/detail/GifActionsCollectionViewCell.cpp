#include "Varnelo/detail/GifActionsCollectionViewCell.h"

namespace varnelo {
namespace {

// A copy keeps the handler alive through its call, even if the call replaces it.
void callIfSet(const std::function<void()>& handler) {
    if (const auto call = handler)
        call();
}

} // namespace

std::shared_ptr<GifActionsCollectionViewCell>
GifActionsCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<GifActionsCollectionViewCell>(Key{}, frame);
}

GifActionsCollectionViewCell::GifActionsCollectionViewCell(Key, const graphics::Rect& frame)
    : ui::CollectionViewCell(frame) {
    registerAction(shareAction,
                   [this](const std::shared_ptr<ui::Responder>&) { shareBtnDidTap(); });
    registerAction(loveAction, [this](const std::shared_ptr<ui::Responder>&) { loveBtnDidTap(); });
}

void GifActionsCollectionViewCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    const auto picture = userImage.lock();
    if (!picture)
        return;
    picture->layer()->setCornerRadius(0.5 * picture->frame().height());
    picture->layer()->setMasksToBounds(true);
}

void GifActionsCollectionViewCell::shareBtnDidTap() {
    callIfSet(shareBtnHandler);
}

void GifActionsCollectionViewCell::loveBtnDidTap() {
    callIfSet(loveBtnHandler);
}

} // namespace varnelo
