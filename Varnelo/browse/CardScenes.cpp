/*
 * Builds the card screen's view in code: a black root the size of the main screen, holding a card
 * collection view sized from the root's width. The card view is pinned to the safe area's top and
 * bottom and to the root's left and right edges, with the screen as its data source and delegate.
 * registerCardScenes registers the card and header nibs first. It then stores a scene entry that
 * hands the screen it creates to buildCardsView and uses the returned root.
 */
#include "Varnelo/browse/CardScenes.h"

#include "Varnelo/browse/CardsViewController.h"
#include "Varnelo/browse/GifCardsCollectionReusableView.h"
#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "ui/LayoutAttributes.h"
#include "ui/LayoutConstraint.h"
#include "ui/Nib.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"

namespace varnelo {
namespace {

constexpr double cardInset = 16;
constexpr double cardSpacing = 24;
// Tall enough for the video and the name under it, short enough that the next card peeks in.
constexpr double cardHeightRatio = 1.25;

std::shared_ptr<services::CardAnimationCollectionView> makeCards(double width) {
    auto cards = services::CardAnimationCollectionView::make(graphics::Rect{});
    cards->setBackgroundColor(graphics::Color::black());
    const auto layout = cards->flowLayout();
    const double cardWidth = width - 2 * cardInset;
    // On a 375-point-wide root, cards are 375 − 32 = 343 wide and 343 × 1.25 = 428.75 tall.
    layout->itemSize = {cardWidth, cardWidth * cardHeightRatio};
    layout->minimumLineSpacing = cardSpacing;
    layout->sectionInset = {cardInset, cardInset, cardSpacing, cardInset};
    // The header spans the full width, not the inset card width.
    layout->headerReferenceSize = {width, GifCardsCollectionReusableView::height};
    // These identifiers must match the ones the screen dequeues with, or dequeuing finds no
    // registration.
    cards->registerNib(ui::Nib::named(GifsCollectionViewCell::nibName),
                       CardsViewController::cellIdentifier);
    cards->registerNib(ui::Nib::named(GifCardsCollectionReusableView::nibName),
                       ui::elementKindSectionHeader, CardsViewController::headerIdentifier);
    return cards;
}

std::shared_ptr<ui::View> buildCardsView(const std::shared_ptr<CardsViewController>& screen) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    auto cards = makeCards(root->bounds().width());
    cards->setDataSource(screen);
    cards->setDelegate(screen);
    root->addSubview(placed(cards));
    const auto safeArea = root->safeAreaLayoutGuide();
    ui::LayoutConstraint::activate({
        cards->topAnchor().constraintEqualTo(safeArea.topAnchor()),
        cards->leftAnchor().constraintEqualTo(root->leftAnchor()),
        cards->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor()),
        cards->rightAnchor().constraintEqualTo(root->rightAnchor()),
    });
    // The screen keeps only a weak reference to the card view it is given here.
    screen->connect({.gifsCollectionView = cards});
    return root;
}

} // namespace

void registerCardScenes(ui::StoryboardDefinition& definition) {
    // Both nibs are registered before the scene can be built, because makeCards looks them up by
    // name.
    GifsCollectionViewCell::registerNib();
    GifCardsCollectionReusableView::registerNib();
    definition.scenes[CardsViewController::sceneIdentifier] =
        ui::sceneBuiltBy<CardsViewController>(buildCardsView);
}

} // namespace varnelo
