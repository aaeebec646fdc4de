/*
 * Builds the "UploadGifViewController" scene's view in code and takes nothing from its controller.
 * A static three-row table sits above a container that holds a tags cell and an actions cell. Both
 * blocks are stacked with scene::column below the safe area. Registering the scene also registers
 * the nib of the related row's previews.
 */
#include "Varnelo/browse/UploadGifScene.h"

#include "Varnelo/browse/UploadGifViewController.h"
#include "Varnelo/detail/CommentsTableViewCell.h"
#include "Varnelo/detail/GifActionsCollectionViewCell.h"
#include "Varnelo/detail/GifContentTableViewCell.h"
#include "Varnelo/detail/GifTagsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsTableViewCell.h"
#include "Varnelo/ui/SceneLayout.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/TableView.h"

namespace varnelo {
namespace {

using graphics::Rect;

constexpr double margin = 16;
constexpr double relatedRowHeight = 120;
constexpr double commentRowHeight = 96;
constexpr double contentRowHeight = 260;
constexpr double tagsHeight = 56;
constexpr double actionsHeight = 72;
// The sum of the three static row heights: 120 + 96 + 260 = 476.
constexpr double tableHeight = relatedRowHeight + commentRowHeight + contentRowHeight;
// The tags cell, a margin, then the actions cell.
constexpr double cellsHeight = tagsHeight + margin + actionsHeight;

// Sets the table's height to the sum of its rows, so all three rows show with no scrolling inside
// the table.
std::shared_ptr<ui::TableView> makeTable(double width) {
    auto table = ui::TableView::make(Rect::make(0, 0, width, tableHeight));
    table->setBackgroundColor(graphics::Color::black());
    table->setStaticRows({
        {RelatedGifsTableViewCell::makeWithViews({width, relatedRowHeight}), relatedRowHeight},
        {CommentsTableViewCell::makeWithViews(width), commentRowHeight},
        {GifContentTableViewCell::makeWithViews({width, contentRowHeight}), contentRowHeight},
    });
    return table;
}

// The controller parameter is unused; the scene needs only the screen width.
std::shared_ptr<ui::View> buildUploadGifView(const std::shared_ptr<UploadGifViewController>&) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    // The main screen's width, read from the root's bounds, sizes every row and cell.
    const double width = root->bounds().width();
    auto table = makeTable(width);
    auto cells = ui::View::make(Rect::make(0, 0, width, cellsHeight));
    cells->addSubview(
        GifTagsCollectionViewCell::makeWithViews(Rect::make(0, 0, width, tagsHeight)));
    // Placed below the tags cell with a margin gap: y = 56 + 16 = 72, inside a container 144 high.
    cells->addSubview(GifActionsCollectionViewCell::makeWithViews(
        Rect::make(0, tagsHeight + margin, width, actionsHeight)));
    // The page is pushed, so it starts below the navigation bar.
    scene::column(*root, root->safeAreaLayoutGuide().topAnchor(), {},
                  {
                      {table, tableHeight, ui::NavigationBar::height},
                      {cells, cellsHeight, margin},
                  });
    return root;
}

} // namespace

// The nib is registered before the scene is stored, so the nib is in place before this scene's
// view is built.
void registerUploadGifScene(ui::StoryboardDefinition& definition) {
    RelatedGifsCollectionViewCell::registerNib();
    // Assigning by identifier replaces any scene already stored under that name.
    definition.scenes[UploadGifViewController::sceneIdentifier] =
        ui::sceneBuiltBy<UploadGifViewController>(buildUploadGifView);
}

} // namespace varnelo
