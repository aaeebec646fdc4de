/*
 * Registers a builder for the category chip that ignores the responder it is given. It makes a 135
 * by 60 cell holding a container with corner radius 8 and a bold 17-point white, centred label.
 * The label is inset 8 points across and 4 down, giving 119 by 52, and both views are then
 * connected as outlets.
 */
#include "Varnelo/browse/CategoryCollectionViewCell.h"

#include "Varnelo/ui/SceneLayout.h"
#include "ui/Nib.h"

namespace varnelo {

void CategoryCollectionViewCell::registerNib() {
    ui::Nib::registerNib(nibName, [](const std::shared_ptr<ui::Responder>&) {
        const auto frame = graphics::Rect::make(0, 0, width, height);
        auto cell = std::make_shared<CategoryCollectionViewCell>(Key{}, frame);
        auto container = ui::View::make(frame);
        container->layer()->setCornerRadius(8);
        auto label = scene::label(ui::Font::boldSystemFont(17), graphics::Color::fromWhite(1));
        label->setFrame(frame.insetBy(8, 4));
        label->textAlignment = ui::TextAlignment::center;
        container->addSubview(label);
        cell->contentView()->addSubview(container);
        cell->connect({.categoryLabel = label, .categoryContainer = container});
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void CategoryCollectionViewCell::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

} // namespace varnelo
