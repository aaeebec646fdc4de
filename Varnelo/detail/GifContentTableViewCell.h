#pragma once

#include "Varnelo/media/GifPlayerView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

#include <memory>
#include <string>

namespace varnelo {

// A row that plays an item with its title. Reusing it stops its movie first: pending prerolls
// are cancelled, the player is left with no item and the player view's readiness observation
// ends; the title stays. Main queue only.
class GifContentTableViewCell : public ui::TableViewCell {
    struct Key {
        explicit Key() = default;
    };

public:
    static std::shared_ptr<GifContentTableViewCell>
    make(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
         std::string reuseIdentifier = {});
    GifContentTableViewCell(Key, ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    // Outlets.
    std::weak_ptr<GifPlayerView> gifPlayer;
    std::weak_ptr<ui::Label> gifTitle;

    void prepareForReuse() override;
};

} // namespace varnelo
