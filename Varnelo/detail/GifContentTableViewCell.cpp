/*
 * Builds the content row and stops its playback on reuse. makeWithViews places a dark player above
 * a title label and connects both. prepareForReuse empties the player before the base class does
 * its own reset.
 */
#include "Varnelo/detail/GifContentTableViewCell.h"

#include "Varnelo/ui/SceneLayout.h"
#include "dispatch/Queue.h"

#include <cassert>

namespace varnelo {
namespace {

using graphics::Rect;

constexpr double margin = 16;
constexpr double titleHeight = 28;

} // namespace

std::shared_ptr<GifContentTableViewCell>
GifContentTableViewCell::make(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    return std::make_shared<GifContentTableViewCell>(Key{}, style, std::move(reuseIdentifier));
}

std::shared_ptr<GifContentTableViewCell>
GifContentTableViewCell::makeWithViews(graphics::Size size) {
    auto row = make();
    row->setBackgroundColor(graphics::Color::black());
    const auto content = row->contentView();
    auto player = GifPlayerView::make(
        Rect::make(margin, 0, size.width - 2 * margin, size.height - titleHeight - 8));
    player->setBackgroundColor(graphics::Color::darkGray());
    auto title =
        scene::label(ui::Font::boldSystemFont(17), graphics::Color::white(), "Your upload");
    title->setFrame(
        Rect::make(margin, size.height - titleHeight - 4, size.width - 2 * margin, titleHeight));
    content->addSubview(player);
    content->addSubview(title);
    row->connect({.gifPlayer = player, .gifTitle = title});
    return row;
}

void GifContentTableViewCell::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

void GifContentTableViewCell::prepareForReuse() {
    // Skipped when no player view is connected or it is gone; the title is never touched.
    if (const auto view = gifPlayer()) {
        const auto& player = view->player();
        // Cancelling the prerolls and clearing the item stop the previous movie in the reused row.
        // The empty observer drops the old readiness callback so it cannot fire for the row's next
        // use.
        player->cancelPendingPrerolls();
        player->replaceCurrentItem(nullptr);
        view->setObserver({});
    }
    // The base class resets last, after playback has been stopped.
    ui::TableViewCell::prepareForReuse();
}

} // namespace varnelo
