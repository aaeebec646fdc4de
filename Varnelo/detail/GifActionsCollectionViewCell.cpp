/*
 * Builds the action cell's views and routes its two buttons. makeWithViews lays out the picture,
 * the name and the buttons inside one container sized to the content view. The constructor
 * registers the share and love action names, so buttons aimed at the cell reach shareBtnDidTap and
 * loveBtnDidTap, which then call the optional handlers. awakeFromNib rounds the picture using the
 * frame it has at that moment.
 */
#include "Varnelo/detail/GifActionsCollectionViewCell.h"

#include "Varnelo/ui/SceneLayout.h"
#include "dispatch/Queue.h"
#include "ui/Button.h"

#include <cassert>
#include <vector>

namespace varnelo {
namespace {

using graphics::Rect;

constexpr double margin = 16;
constexpr double pictureSide = 44;
constexpr double buttonSide = 36;
constexpr double buttonSpacing = 8;
constexpr double lineHeight = 20;

// A copy keeps the handler alive through its call, even if the call replaces it.
void callIfSet(const std::function<void()>& handler) {
    if (const auto call = handler)
        call();
}

// A square button of the named image, centred in the cell's height at `left`, that sends the
// action to the cell.
std::shared_ptr<ui::Button> actionButton(GifActionsCollectionViewCell& cell, double left,
                                         const char* imageName, const char* action) {
    auto button = scene::iconButton(imageName);
    // Centred vertically: top = (cell height − 36) / 2, for example 12 in a 60-point cell.
    button->setFrame(
        Rect::make(left, (cell.frame().height() - buttonSide) / 2, buttonSide, buttonSide));
    // shared_from_this needs the cell to be owned by a shared_ptr already, which is why
    // makeWithViews calls this only after make.
    button->addTarget(std::static_pointer_cast<ui::Responder>(cell.shared_from_this()), action,
                      ui::ControlEvent::touchUpInside);
    return button;
}

} // namespace

std::shared_ptr<GifActionsCollectionViewCell>
GifActionsCollectionViewCell::make(const graphics::Rect& frame) {
    return std::make_shared<GifActionsCollectionViewCell>(Key{}, frame);
}

std::shared_ptr<GifActionsCollectionViewCell>
GifActionsCollectionViewCell::makeWithViews(const graphics::Rect& frame) {
    auto cell = make(frame);
    const double width = frame.width();
    const double height = frame.height();
    const auto content = cell->contentView();
    auto container = ui::View::make(content->bounds());
    auto picture = ui::ImageView::make(
        Rect::make(margin, (height - pictureSide) / 2, pictureSide, pictureSide));
    picture->setBackgroundColor(graphics::Color::gray());
    // For a 375-wide cell: share starts at 375 − 16 − 72 − 8 = 279 and love at 323, ending at 359,
    // 16 from the right edge.
    const double buttonsLeft = width - margin - 2 * buttonSide - buttonSpacing;
    auto name = scene::label(ui::Font::boldSystemFont(15), graphics::Color::white(), "@uploader");
    // The name starts at 2×16 + 44 = 76 with width buttonsLeft − 92. At 375 wide that is 187,
    // ending at 263, which leaves 16 points before the share button.
    name->setFrame(Rect::make(2 * margin + pictureSide, (height - lineHeight) / 2,
                              buttonsLeft - 3 * margin - pictureSide, lineHeight));
    auto share = actionButton(*cell, buttonsLeft, "options", shareAction);
    auto love = actionButton(*cell, buttonsLeft + buttonSide + buttonSpacing, "love", loveAction);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{picture, name, share, love})
        container->addSubview(view);
    content->addSubview(container);
    // The buttons are not outlets; they act only through the actions registered in the
    // constructor.
    cell->connect({.usernameLabel = name, .userImage = picture, .containerView = container});
    return cell;
}

void GifActionsCollectionViewCell::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

GifActionsCollectionViewCell::GifActionsCollectionViewCell(Key, const graphics::Rect& frame)
    : ui::CollectionViewCell(frame) {
    // The closures capture this, which holds because the cell itself keeps them; the sender is
    // ignored.
    registerAction(shareAction,
                   [this](const std::shared_ptr<ui::Responder>&) { shareBtnDidTap(); });
    registerAction(loveAction, [this](const std::shared_ptr<ui::Responder>&) { loveBtnDidTap(); });
}

void GifActionsCollectionViewCell::awakeFromNib() {
    ui::CollectionViewCell::awakeFromNib();
    const auto picture = userImage();
    if (!picture)
        return;
    // The radius is half the current height: a 44-point square gets 22, a circle. A later change
    // of height is not followed.
    picture->layer()->setCornerRadius(0.5 * picture->frame().height());
    picture->layer()->setMasksToBounds(true);
}

void GifActionsCollectionViewCell::shareBtnDidTap() {
    // With no handler set, a tap does nothing.
    callIfSet(shareBtnHandler);
}

void GifActionsCollectionViewCell::loveBtnDidTap() {
    callIfSet(loveBtnHandler);
}

} // namespace varnelo
