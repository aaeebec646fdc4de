#pragma once

#include "Varnelo/media/GifPlayerView.h"
#include "graphics/Geometry.h"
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
    // Any left out stays unconnected.
    struct Outlets {
        std::weak_ptr<GifPlayerView> gifPlayer{};
        std::weak_ptr<ui::Label> gifTitle{};
    };

    static std::shared_ptr<GifContentTableViewCell>
    make(ui::TableViewCellStyle style = ui::TableViewCellStyle::defaultStyle,
         std::string reuseIdentifier = {});
    // The row as the upload scene lays it out at `size`: an empty player above the title, built
    // and connected.
    static std::shared_ptr<GifContentTableViewCell> makeWithViews(graphics::Size size);
    GifContentTableViewCell(Key, ui::TableViewCellStyle style, std::string reuseIdentifier)
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    // Stores the outlets; done before the row is used.
    void connect(Outlets outlets);
    [[nodiscard]] std::shared_ptr<GifPlayerView> gifPlayer() const {
        return outlets_.gifPlayer.lock();
    }
    [[nodiscard]] std::shared_ptr<ui::Label> gifTitle() const { return outlets_.gifTitle.lock(); }

    void prepareForReuse() override;

private:
    Outlets outlets_;
};

} // namespace varnelo
