#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace varnelo {

// A comment row: the author's picture, name and time, the comment and a read-more button.
// Woken from its scene it styles itself once, on a later main-queue turn when the outlets have
// their frames: the read-more button shows only while the comment is cut off in its label, and
// the picture is clipped to a circle. Made in code it is empty and unstyled. Main queue only.
class CommentsTableViewCell : public ui::TableViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<CommentsTableViewCell>
    make(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
         std::string reuseIdentifier = {});
    CommentsTableViewCell(Key, ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    // Outlets.
    std::weak_ptr<ui::ImageView> userThumbnail;
    std::weak_ptr<ui::Label> userName;
    std::weak_ptr<ui::Label> commentTimeStamp;
    std::weak_ptr<ui::Button> readMoreBtn;
    std::weak_ptr<ui::Label> userComment;

    void awakeFromNib() override;
    // Queues the styling on the main queue; the queued step keeps the cell alive.
    void setupUI();

private:
    void styleComment();
};

} // namespace varnelo
