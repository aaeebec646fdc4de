#include "Varnelo/detail/GifContentTableViewCell.h"

namespace varnelo {

std::shared_ptr<GifContentTableViewCell>
GifContentTableViewCell::make(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return std::make_shared<GifContentTableViewCell>(Key{}, style, std::move(reuseIdentifier));
}

void GifContentTableViewCell::prepareForReuse() {
    if (const auto view = gifPlayer.lock()) {
        const auto& player = view->player();
        player->cancelPendingPrerolls();
        player->replaceCurrentItem(nullptr);
        view->setObserver({});
    }
    ui::TableViewCell::prepareForReuse();
}

} // namespace varnelo
