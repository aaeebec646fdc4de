#include "Varnelo/browse/CategoryCollectionViewCell.h"

#include "ui/Nib.h"

namespace varnelo {

void CategoryCollectionViewCell::registerNib() {
    ui::Nib::registerNib(nibName, [](const std::shared_ptr<ui::Responder>&) {
        const auto frame = graphics::Rect::make(0, 0, width, height);
        auto cell = std::make_shared<CategoryCollectionViewCell>(Key{}, frame);
        auto container = ui::View::make(frame);
        container->layer()->setCornerRadius(8);
        auto label = ui::Label::make(frame.insetBy(8, 4));
        label->textAlignment = ui::TextAlignment::center;
        label->setFont(ui::Font::boldSystemFont(17));
        label->textColor = graphics::Color::fromWhite(1);
        container->addSubview(label);
        cell->contentView()->addSubview(container);
        cell->categoryContainer = container;
        cell->categoryLabel = label;
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

} // namespace varnelo
