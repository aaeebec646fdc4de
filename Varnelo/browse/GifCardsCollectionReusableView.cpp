/*
 * Builds the card screen's section header in code. registerNib stores a builder, which ignores its
 * responder, that makes a header 375 points wide and the class's height tall. It adds a bold
 * 28-point white title, constrained 16 points in from each side and flush top and bottom, and
 * connects it as the titleForSection outlet.
 */
#include "Varnelo/browse/GifCardsCollectionReusableView.h"

#include "Varnelo/ui/ViewHelpers.h"
#include "ui/LayoutConstraint.h"
#include "ui/Nib.h"

#include <utility>
#include <vector>

namespace varnelo {
namespace {

constexpr double titleInset = 16;
constexpr double titleFontSize = 28;

} // namespace

std::shared_ptr<GifCardsCollectionReusableView>
GifCardsCollectionReusableView::make(const graphics::Rect& frame) {
    // Only members can name Key, so outside code gets headers through make or the nib.
    return std::make_shared<GifCardsCollectionReusableView>(Key{}, frame);
}

void GifCardsCollectionReusableView::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void GifCardsCollectionReusableView::registerNib() {
    ui::Nib::registerNib(nibName, [](const std::shared_ptr<ui::Responder>&) {
        auto header = make(graphics::Rect::make(0, 0, 375, height));
        // Opaque, so cards scrolling under a pinned header do not show through it.
        header->setBackgroundColor(graphics::Color::black());
        auto title = placed(ui::Label::make(graphics::Rect{}));
        title->setFont(ui::Font::boldSystemFont(titleFontSize));
        title->textColor = graphics::Color::white();
        header->addSubview(title);
        ui::LayoutConstraint::activate({
            title->leftAnchor().constraintEqualTo(header->leftAnchor(), titleInset),
            title->rightAnchor().constraintEqualTo(header->rightAnchor(), -titleInset),
            title->topAnchor().constraintEqualTo(header->topAnchor()),
            title->bottomAnchor().constraintEqualTo(header->bottomAnchor()),
        });
        header->connect({.titleForSection = title});
        return std::vector<std::shared_ptr<ui::View>>{header};
    });
}

} // namespace varnelo
