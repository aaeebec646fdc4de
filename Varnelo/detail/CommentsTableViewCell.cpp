/*
 * Builds the comment row in code with fixed frames: a thumbnail, a name, a time, a two-line
 * comment, and a "Read more" button. It then connects these views to the cell. The cell's other
 * path, through awakeFromNib, styles the connected views on a later main-queue turn. That styling
 * shows the button only when the comment label is cut off, and rounds the thumbnail into a circle.
 */
#include "Varnelo/detail/CommentsTableViewCell.h"

#include "Varnelo/ui/LabelHelpers.h"
#include "Varnelo/ui/SceneLayout.h"
#include "dispatch/Queue.h"

#include <cassert>
#include <vector>

namespace varnelo {
namespace {

using graphics::Rect;

constexpr double margin = 16;
constexpr double thumbnailSide = 40;
constexpr double lineHeight = 20;
constexpr double timeWidth = 60;
constexpr double readMoreWidth = 110;
// Two lines of the comment's font: the row's comment needs more, so it is cut off.
constexpr double commentHeight = 36;
constexpr const char* rowComment =
    "This loop has been on repeat all morning: the colours keep folding into each other and "
    "every time it starts over I notice something new in the corner of the frame.";

} // namespace

std::shared_ptr<CommentsTableViewCell> CommentsTableViewCell::make(ui::TableViewCellStyle style,
                                                                   std::string reuseIdentifier) {
    return std::make_shared<CommentsTableViewCell>(Key{}, style, std::move(reuseIdentifier));
}

std::shared_ptr<CommentsTableViewCell> CommentsTableViewCell::makeWithViews(double width) {
    auto row = make();
    row->setBackgroundColor(graphics::Color::black());
    const auto content = row->contentView();
    // The text starts after the margin, the 40-point thumbnail and another margin: 16 + 40 + 16 =
    // 72.
    const double textLeft = 2 * margin + thumbnailSide;
    // Leaves a right margin: width − 72 − 16. For a width of 375 this is 287.
    const double textWidth = width - textLeft - margin;
    auto thumbnail = ui::ImageView::make(Rect::make(margin, 12, thumbnailSide, thumbnailSide));
    thumbnail->setBackgroundColor(graphics::Color::gray());
    auto name = scene::label(ui::Font::boldSystemFont(14), graphics::Color::white(), "@loopfan");
    // The name stops short of the time label, which takes the last 60 points of the text area.
    name->setFrame(Rect::make(textLeft, 10, textWidth - timeWidth, lineHeight));
    auto time = scene::label(ui::Font::systemFont(12), graphics::Color::gray(), "2h");
    time->setFrame(Rect::make(width - margin - timeWidth, 10, timeWidth, lineHeight));
    time->textAlignment = ui::TextAlignment::right;
    auto comment = scene::label(ui::Font::systemFont(14), graphics::Color::lightGray(), rowComment);
    // The comment starts at y = 32, below the 20-point name line.
    comment->setFrame(Rect::make(textLeft, 32, textWidth, commentHeight));
    comment->setNumberOfLines(2);
    // Sits 4 points under the comment, at y = 32 + 36 + 4 = 72, aligned to the right margin.
    auto readMore = ui::Button::make(ui::Button::Type::system,
                                     Rect::make(width - margin - readMoreWidth,
                                                32 + commentHeight + 4, readMoreWidth, lineHeight));
    readMore->setTitle("Read more");
    readMore->setTitleColor(graphics::Color::systemPink());
    for (const auto& view :
         std::vector<std::shared_ptr<ui::View>>{thumbnail, name, time, comment, readMore})
        content->addSubview(view);
    // The views are handed over only after they are in the content view.
    row->connect({
        .userThumbnail = thumbnail,
        .userName = name,
        .commentTimeStamp = time,
        .readMoreBtn = readMore,
        .userComment = comment,
    });
    return row;
}

void CommentsTableViewCell::connect(Outlets outlets) {
    assert(dispatch::isMainThread());
    outlets_ = std::move(outlets);
}

// The superclass runs first, then the styling is scheduled.
void CommentsTableViewCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setupUI();
}

void CommentsTableViewCell::setupUI() {
    // The block holds a strong pointer, so the cell lives until styleComment runs on a later turn.
    // The cell must already be owned by a shared_ptr.
    dispatch::Queue::main().async([self = std::static_pointer_cast<CommentsTableViewCell>(
                                       shared_from_this())] { self->styleComment(); });
}

void CommentsTableViewCell::styleComment() {
    const auto button = readMoreBtn();
    const auto comment = userComment();
    const auto thumbnail = userThumbnail();
    // If any of the three views has expired, nothing is styled.
    if (!button || !comment || !thumbnail)
        return;
    // Hidden by default, and shown only when the label reports its text is cut off.
    button->setAlpha(0);
    if (isTruncated(*comment))
        button->setAlpha(1);
    thumbnail->layer()->setMasksToBounds(true);
    // A radius of half the height turns a square thumbnail into a circle: 0.5 × 40 = 20.
    thumbnail->layer()->setCornerRadius(0.5 * thumbnail->frame().height());
}

} // namespace varnelo
