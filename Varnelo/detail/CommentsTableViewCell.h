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
    // Any left out stays unconnected.
    struct Outlets {
        std::weak_ptr<ui::ImageView> userThumbnail{};
        std::weak_ptr<ui::Label> userName{};
        std::weak_ptr<ui::Label> commentTimeStamp{};
        std::weak_ptr<ui::Button> readMoreBtn{};
        std::weak_ptr<ui::Label> userComment{};
    };

    static std::shared_ptr<CommentsTableViewCell>
    make(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
         std::string reuseIdentifier = {});
    // The row as the upload scene lays it out, `width` wide: its views built and connected, with
    // a comment too long for its two lines; woken by its table.
    static std::shared_ptr<CommentsTableViewCell> makeWithViews(double width);
    CommentsTableViewCell(Key, ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    // Stores the outlets; done before the cell wakes.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<ui::ImageView> userThumbnail() const {
        return outlets_.userThumbnail.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> userName() const { return outlets_.userName.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> commentTimeStamp() const {
        return outlets_.commentTimeStamp.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Button> readMoreBtn() const {
        return outlets_.readMoreBtn.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> userComment() const {
        return outlets_.userComment.lock();
    }

    void awakeFromNib() override;
    // Queues the styling on the main queue; the queued step keeps the cell alive.
    void setupUI();

private:
    void styleComment();

    Outlets outlets_;
};

} // namespace varnelo
