/*
 * Builds the three search-road scenes in code and registers them with a storyboard definition.
 * Each builder makes a black root view the size of the main screen and adds the scene's views. It
 * then hands those views to the screen through connect, so the outlets are set before the view
 * loads. The search screen's grid is placed by frame only, and the search screen itself moves the
 * grid and the band at layout. The suggestions table and the category grid are held by
 * constraints.
 */
#include "Varnelo/browse/SearchScenes.h"

#include "Varnelo/browse/CategoryCollectionViewCell.h"
#include "Varnelo/browse/CategoryViewController.h"
#include "Varnelo/browse/PinterestCollectionView.h"
#include "Varnelo/browse/PinterestLayout.h"
#include "Varnelo/browse/SearchSuggestionsViewController.h"
#include "Varnelo/browse/SearchViewController.h"
#include "Varnelo/ui/SceneLayout.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/FlowLayout.h"
#include "ui/LayoutConstraint.h"
#include "ui/NavigationBar.h"
#include "ui/Nib.h"
#include "ui/Screen.h"
#include "ui/SearchBar.h"
#include "ui/Storyboard.h"
#include "ui/TableView.h"

namespace varnelo {
namespace {

// The band is exactly as tall as the grid's top inset, so the first grid row starts just below the
// band.
constexpr double headerBandHeight = SearchViewController::gridTopInset;
constexpr double stripTop = 4;
constexpr double favoritesButtonSize = 36;
constexpr double favoritesButtonMargin = 8;

// Adds the view to the container, spanning it from `offset` below `top` to its bottom.
void fillBelow(ui::View& container, const std::shared_ptr<ui::View>& view,
               const ui::LayoutAnchor& top, double offset) {
    container.addSubview(view);
    // Without this the view's autoresizing mask would add constraints of its own that clash with
    // the four below.
    view->translatesAutoresizingMaskIntoConstraints = false;
    ui::LayoutConstraint::activate({
        view->topAnchor().constraintEqualTo(top, offset),
        view->leftAnchor().constraintEqualTo(container.leftAnchor()),
        view->bottomAnchor().constraintEqualTo(container.bottomAnchor()),
        view->rightAnchor().constraintEqualTo(container.rightAnchor()),
    });
}

std::shared_ptr<PinterestCollectionView> makeGrid(const graphics::Rect& frame) {
    return PinterestCollectionView::make(frame, PinterestLayout::make());
}

std::shared_ptr<ui::ActivityIndicatorView> makeSpinner(const ui::View& root) {
    auto spinner = ui::ActivityIndicatorView::make(ui::ActivityIndicatorView::Style::large);
    // Centred on the root's bounds at build time and already spinning, so it turns until the
    // screen stops it.
    spinner->setCenter(root.bounds().center());
    spinner->startAnimating();
    return spinner;
}

std::shared_ptr<ui::CollectionView> makeStrip(const graphics::Rect& frame,
                                              const std::shared_ptr<SearchViewController>& screen) {
    auto layout = ui::FlowLayout::make();
    // Horizontal scrolling with a fixed item size gives a single row of chips, each the size that
    // the screen's sizeForItemAt also returns.
    layout->scrollDirection = ui::ScrollDirection::horizontal;
    layout->itemSize = {SearchViewController::chipWidth, SearchViewController::chipHeight};
    auto strip = ui::CollectionView::make(frame, layout);
    // The nib name doubles as the reuse identifier, which is what the screen's cellForItemAt
    // dequeues with.
    strip->registerNib(ui::Nib::named(CategoryCollectionViewCell::nibName),
                       CategoryCollectionViewCell::nibName);
    strip->showsHorizontalScrollIndicator = false;
    strip->setDataSource(screen);
    strip->setDelegate(screen);
    return strip;
}

// The heart at the bottom right of the header band, which opens the favourites.
std::shared_ptr<ui::Button>
makeFavoritesButton(double width, const std::shared_ptr<SearchViewController>& screen) {
    auto heart = scene::iconButton("love");
    // Bottom right of the band: with a width of 375 the heart sits at x 375 - 36 - 8 = 331, and
    // its bottom edge lies 4 points above the band's bottom.
    heart->setFrame(
        graphics::Rect::make(width - favoritesButtonSize - favoritesButtonMargin,
                             headerBandHeight - favoritesButtonSize - favoritesButtonMargin / 2,
                             favoritesButtonSize, favoritesButtonSize));
    // The action is looked up by name on the screen, which registers it in its constructor to run
    // the favourites segue.
    heart->addTarget(screen, SearchViewController::showFavoritesAction,
                     ui::ControlEvent::touchUpInside);
    return heart;
}

std::shared_ptr<ui::View> buildSearchView(const std::shared_ptr<SearchViewController>& screen) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    auto grid = makeGrid(root->bounds());
    // The grid is added first, so the band and the spinner added later lie above it.
    root->addSubview(grid);
    // The band under the navigation bar: the category strip and, below its right end, the heart.
    const double width = root->bounds().width();
    auto band = ui::View::make(graphics::Rect::make(0, 0, width, headerBandHeight));
    band->setBackgroundColor(graphics::Color::black());
    auto strip = makeStrip(
        graphics::Rect::make(0, stripTop, width, SearchViewController::chipHeight), screen);
    band->addSubview(strip);
    auto heart = makeFavoritesButton(width, screen);
    band->addSubview(heart);
    root->addSubview(band);
    auto spinner = makeSpinner(*root);
    root->addSubview(spinner);
    // Designated initialisers must follow the member order of the screen's Outlets struct.
    screen->connect({.categoryCollectionView = strip,
                     .collectionView = grid,
                     .headerView = band,
                     .loadingSpinner = spinner,
                     .favoritesButton = heart});
    return root;
}

std::shared_ptr<ui::View>
buildSuggestionsView(const std::shared_ptr<SearchSuggestionsViewController>& screen) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    auto table = ui::TableView::make(root->bounds());
    table->setBackgroundColor(graphics::Color::black());
    table->setDataSource(screen);
    table->setDelegate(screen);
    // The list starts below the navigation bar and its search field, which stay in place
    // over the screen while the search is presented.
    fillBelow(*root, table, root->topAnchor(), ui::NavigationBar::height + ui::SearchBar::height);
    screen->connect({.tableView = table});
    return root;
}

std::shared_ptr<ui::View> buildCategoryView(const std::shared_ptr<CategoryViewController>& screen) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    auto grid = makeGrid(root->bounds());
    // The first row starts below the navigation bar rather than under it.
    fillBelow(*root, grid, root->safeAreaLayoutGuide().topAnchor(), ui::NavigationBar::height);
    auto spinner = makeSpinner(*root);
    root->addSubview(spinner);
    screen->connect({.collectionView = grid, .loadingSpinner = spinner});
    return root;
}

} // namespace

void registerSearchScenes(ui::StoryboardDefinition& definition) {
    definition.scenes[SearchViewController::sceneIdentifier] =
        ui::sceneBuiltBy<SearchViewController>(buildSearchView);
    definition.scenes[SearchSuggestionsViewController::sceneIdentifier] =
        ui::sceneBuiltBy<SearchSuggestionsViewController>(buildSuggestionsView);
    definition.scenes[CategoryViewController::sceneIdentifier] =
        ui::sceneBuiltBy<CategoryViewController>(buildCategoryView);
    // Both segues lead from the search screen to the category screen; the search screen's prepare
    // tells them apart by identifier.
    for (const char* segue :
         {SearchViewController::categorySegue, SearchViewController::favoritesSegue}) {
        definition.segues.emplace_back(SearchViewController::sceneIdentifier, segue,
                                       CategoryViewController::sceneIdentifier);
    }
}

} // namespace varnelo
