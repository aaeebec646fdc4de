#include "Varnelo/detail/CommentsTableViewCell.h"

#include "Varnelo/ui/LabelHelpers.h"
#include "dispatch/Queue.h"

namespace varnelo {

std::shared_ptr<CommentsTableViewCell> CommentsTableViewCell::make(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier) {
    return std::make_shared<CommentsTableViewCell>(Key{}, style, std::move(reuseIdentifier));
}

void CommentsTableViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setupUI();
}

void CommentsTableViewCell::setupUI() {
    dispatch::Queue::main().async([self = std::static_pointer_cast<CommentsTableViewCell>(
                                       shared_from_this())] { self->styleComment(); });
}

void CommentsTableViewCell::styleComment() {
    const auto button = readMoreBtn.lock();
    const auto comment = userComment.lock();
    const auto thumbnail = userThumbnail.lock();
    if (!button || !comment || !thumbnail)
        return;
    button->setAlpha(0);
    if (isTruncated(*comment))
        button->setAlpha(1);
    thumbnail->layer()->setMasksToBounds(true);
    thumbnail->layer()->setCornerRadius(0.5 * thumbnail->frame().height());
}

} // namespace varnelo
