/*
 * Builds the three upload scenes in code: the file grid, the upload form, and the tag-entry modal.
 * It then registers them and the segue from the grid to the form. Each scene builder makes its
 * views, lays them out with constraints or scene::column, and hands them to the screen through
 * connect, so the screen holds only weak references to them. The tag cell's nib and the card
 * cell's nib are registered along with the scenes, so each grid can dequeue its cells. Each grid's
 * data source and delegate are the screen itself.
 */
#include "Varnelo/browse/UploadScenes.h"

#include "Varnelo/browse/GifsCollectionViewCell.h"
#include "Varnelo/browse/SelectFileViewController.h"
#include "Varnelo/browse/TextModalViewController.h"
#include "Varnelo/browse/UploadFileViewController.h"
#include "Varnelo/ui/SceneLayout.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "services/AnimationView.h"
#include "ui/FlowLayout.h"
#include "ui/LayoutConstraint.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/Nib.h"
#include "ui/Screen.h"
#include "ui/WeakSelf.h"

namespace varnelo {
namespace {

constexpr double margin = 16;
constexpr double rowHeight = 44;
constexpr double imageHeight = 200;
constexpr double tagListHeight = 60;
constexpr double panelSize = 180;
constexpr double modalWidth = 300;
constexpr double modalHeight = 340;
constexpr double modalAnimationHeight = 100;
constexpr graphics::Size tagSize{80, 32};
// A dark gray shared by the upload panel and the modal's panel.
constexpr graphics::Color panelColor = graphics::Color::rgb(28, 28, 30);

// Rows spanning the container less the margin on either side.
scene::ColumnShape withinMargins() {
    // Only the inset is set; all other column settings stay at their defaults.
    scene::ColumnShape shape;
    shape.inset = margin;
    return shape;
}

// A rounding height of 0 leaves the corners square, as the road's buttons have always been.
// A square accent button sending the action to the target; named by its action, so it can be
// found in the tree.
std::shared_ptr<ui::Button> accentButton(const std::string& title,
                                         const std::shared_ptr<ui::Responder>& target,
                                         const std::string& action) {
    // The accessibility identifier is the action string, so the identifier and the message the
    // button sends always match.
    auto button = scene::titledButton(title);
    button->accessibilityIdentifier = action;
    button->setBackgroundColor(accentColor);
    button->addTarget(target, action, ui::ControlEvent::touchUpInside);
    return button;
}

// A black collection view whose cells come from the nib and whose data source and delegate
// are the screen.
template <class Screen>
std::shared_ptr<ui::CollectionView>
makeNibGrid(Screen& screen, std::shared_ptr<ui::FlowLayout> layout, const std::string& nibName,
            const std::string& identifier) {
    // Starts with an empty frame; the grid's size comes from constraints or a column later.
    auto grid = placed(ui::CollectionView::make(graphics::Rect{}, std::move(layout)));
    grid->setBackgroundColor(graphics::Color::black());
    // The grid dequeues cells under the given identifier, built from the named nib.
    grid->registerNib(ui::Nib::named(nibName), identifier);
    // The screen must already be owned by a shared_ptr, because the grid is given a shared owner
    // of it.
    const auto owner = ui::weakSelf(&screen).lock();
    grid->setDataSource(owner);
    grid->setDelegate(owner);
    return grid;
}

// ---- File selection -------------------------------------------------------------------------

std::shared_ptr<ui::CollectionView> makeFileGrid(SelectFileViewController& screen) {
    // Uses a default flow layout, with cells from the card cell's nib.
    return makeNibGrid(screen, ui::FlowLayout::make(), GifsCollectionViewCell::nibName,
                       SelectFileViewController::cellIdentifier);
}

// Runs when the scene is instantiated, once the screen exists under a shared_ptr.
std::shared_ptr<ui::View>
buildSelectFileView(const std::shared_ptr<SelectFileViewController>& screen) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    // Drawn behind the grid; the screen gives it nothing to play.
    auto animation = placed(services::AnimationView::make());
    auto grid = makeFileGrid(*screen);
    // The animation is added first, so the grid draws on top of it. Both views get the same four
    // edges.
    for (const std::shared_ptr<ui::View>& view :
         {std::shared_ptr<ui::View>(animation), std::shared_ptr<ui::View>(grid)}) {
        root->addSubview(view);
        const auto safeArea = root->safeAreaLayoutGuide();
        ui::LayoutConstraint::activate({
            view->topAnchor().constraintEqualTo(safeArea.topAnchor(), ui::NavigationBar::height),
            view->leftAnchor().constraintEqualTo(root->leftAnchor()),
            view->bottomAnchor().constraintEqualTo(safeArea.bottomAnchor()),
            view->rightAnchor().constraintEqualTo(root->rightAnchor()),
        });
    }
    screen->setTitle("Select File");
    screen->navigationItem()->rightBarButtonItems = {
        // The Next item sends nextAction to the screen.
        ui::BarButtonItem::make("Next", screen, SelectFileViewController::nextAction)};
    // Connects the views last, after they are in the tree and constrained.
    screen->connect({.animationView = animation, .collectionView = grid});
    return root;
}

// ---- Upload ---------------------------------------------------------------------------------

struct UploadViews {
    // These members are ready-made by default. addTag, tags and upload stay empty because they
    // need the screen; makeUploadViews fills them in.
    std::shared_ptr<ui::Button> close = scene::iconButton("close");
    std::shared_ptr<ui::ImageView> image = ui::ImageView::make(graphics::Rect{});
    std::shared_ptr<ui::Label> progress = ui::Label::make();
    std::shared_ptr<ui::TextField> tagsField = ui::TextField::make();
    std::shared_ptr<ui::Button> addTag;
    std::shared_ptr<ui::CollectionView> tags;
    std::shared_ptr<ui::Button> upload;
    // The panel is made with placed, as the grid is, because its frame comes from constraints.
    std::shared_ptr<ui::View> container = placed(ui::View::make());
    std::shared_ptr<services::AnimationView> progressAnimation = services::AnimationView::make();
    // Filled in by placeUploadViews with the image row's height constraint.
    std::shared_ptr<ui::LayoutConstraint> imageHeight;
};

// The screen puts nothing into a tag's cell, so each tag shows as a plain chip.
void registerTagCellNib() {
    // Each tag cell is an 80×32 accent chip with a corner radius of 16, half its height, which
    // gives it fully round ends.
    ui::Nib::registerNib(UploadFileViewController::tagCellIdentifier,
                         [](const std::shared_ptr<ui::Responder>&) {
                             auto cell = ui::CollectionViewCell::make(
                                 graphics::Rect::make(0, 0, tagSize.width, tagSize.height));
                             cell->contentView()->setBackgroundColor(accentColor);
                             cell->contentView()->layer()->setCornerRadius(tagSize.height / 2);
                             return std::vector<std::shared_ptr<ui::View>>{cell};
                         });
}

// A horizontal flow layout of fixed 80×32 items, so tags scroll sideways in a single row.
std::shared_ptr<ui::CollectionView> makeTagList(UploadFileViewController& screen) {
    auto layout = ui::FlowLayout::make();
    layout->itemSize = tagSize;
    layout->scrollDirection = ui::ScrollDirection::horizontal;
    // The nib name and the reuse identifier are the same string, so the cell comes from the nib
    // registered by registerTagCellNib.
    return makeNibGrid(screen, std::move(layout), UploadFileViewController::tagCellIdentifier,
                       UploadFileViewController::tagCellIdentifier);
}

UploadViews makeUploadViews(UploadFileViewController& screen) {
    UploadViews views;
    // This needs the screen to be owned by a shared_ptr, which make ensures.
    const auto owner = screen.shared_from_this();
    views.close->accessibilityIdentifier = UploadFileViewController::closeAction;
    views.close->addTarget(owner, UploadFileViewController::closeAction,
                           ui::ControlEvent::touchUpInside);
    views.image->contentMode = ui::ContentMode::scaleAspectFit;
    views.progress->textAlignment = ui::TextAlignment::center;
    views.tagsField->placeholder = "Tags";
    views.addTag = accentButton("Add Tag", owner, UploadFileViewController::addTagAction);
    views.tags = makeTagList(screen);
    views.upload = accentButton("Upload", owner, UploadFileViewController::uploadAction);
    views.container->setBackgroundColor(panelColor);
    views.container->layer()->setCornerRadius(margin);
    // Starts hidden; uploadSelectedImage is what shows it.
    views.container->setHidden(true);
    views.progressAnimation->contentMode = ui::ContentMode::scaleAspectFit;
    return views;
}

void placeUploadViews(ui::View& root, UploadViews& views) {
    // The close button is 44×44 in the top-left corner, offset 16 horizontally and 8 vertically.
    scene::pinToCorner(root, views.close, scene::Corner::topLeft, {rowHeight, rowHeight},
                       {margin, 8});
    // The rows stack below the close button, inset by the margin on both sides: 200 + 44 + 44 + 44
    // + 60 + 44 = 436 points of rows.
    views.imageHeight = scene::column(root, views.close->bottomAnchor(), withinMargins(),
                                      {{views.image, imageHeight},
                                       {views.progress, rowHeight},
                                       {views.tagsField, rowHeight},
                                       {views.addTag, rowHeight},
                                       {views.tags, tagListHeight},
                                       {views.upload, rowHeight}})
                            .front();
    root.addSubview(views.container);
    // The 180×180 panel is centred on the image, so the progress animation covers it.
    ui::LayoutConstraint::activate({
        views.container->centerXAnchor().constraintEqualTo(views.image->centerXAnchor()),
        views.container->centerYAnchor().constraintEqualTo(views.image->centerYAnchor()),
        views.container->widthAnchor().constraintEqualToConstant(panelSize),
        views.container->heightAnchor().constraintEqualToConstant(panelSize),
    });
    // Fills the panel with a zero gap at the top.
    scene::column(*views.container, views.container->topAnchor(), {},
                  {{views.progressAnimation, panelSize, 0}});
}

void connectUploadViews(UploadFileViewController& screen, const UploadViews& views) {
    screen.connect({
        .progressLabel = views.progress,
        .tagsCollectionView = views.tags,
        .tagsTextField = views.tagsField,
        .uploadContainer = views.container,
        .imageToUpload = views.image,
        .uploadProgressView = views.progressAnimation,
        .imageContainerHeight = views.imageHeight,
    });
}

std::shared_ptr<ui::View> buildUploadView(const std::shared_ptr<UploadFileViewController>& screen) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    auto views = makeUploadViews(*screen);
    placeUploadViews(*root, views);
    connectUploadViews(*screen, views);
    return root;
}

// ---- Tag entry ------------------------------------------------------------------------------

struct ModalViews {
    std::shared_ptr<ui::View> panel = placed(ui::View::make());
    std::shared_ptr<ui::TextField> title = ui::TextField::make();
    std::shared_ptr<ui::TextField> text = ui::TextField::make();
    std::shared_ptr<ui::Label> info = ui::Label::make();
    std::shared_ptr<services::AnimationView> animation = services::AnimationView::make();
    std::shared_ptr<ui::Button> confirm;
    std::shared_ptr<ui::Button> dismiss;
};

// Both buttons send their actions to the owner, the modal controller.
ModalViews makeModalViews(const std::shared_ptr<ui::Responder>& owner) {
    ModalViews views;
    views.panel->setBackgroundColor(panelColor);
    views.title->setText("New Tag");
    views.text->placeholder = "Enter a tag";
    views.info->textAlignment = ui::TextAlignment::center;
    views.confirm = accentButton("Confirm", owner, TextModalViewController::confirmAction);
    views.dismiss = accentButton("Dismiss", owner, TextModalViewController::dismissAction);
    // Replaces the accent colour, so the dismiss button stands apart from confirm.
    views.dismiss->setBackgroundColor(graphics::Color::darkGray());
    return views;
}

void placeModalViews(ui::View& root, const ModalViews& views) {
    root.addSubview(views.panel);
    // The panel is 300×340 and centred in the full-screen root.
    ui::LayoutConstraint::activate({
        views.panel->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        views.panel->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        views.panel->widthAnchor().constraintEqualToConstant(modalWidth),
        views.panel->heightAnchor().constraintEqualToConstant(modalHeight),
    });
    // The rows are 44, 44, 100, 22, and about 29.3 twice; the panel's 340 points leave room for
    // the gaps between them.
    scene::column(*views.panel, views.panel->topAnchor(), withinMargins(),
                  {{views.title, rowHeight},
                   {views.text, rowHeight},
                   {views.animation, modalAnimationHeight},
                   {views.info, rowHeight / 2},
                   {views.confirm, rowHeight / 1.5},
                   {views.dismiss, rowHeight / 1.5}});
}

std::shared_ptr<ui::View> buildModalView(const std::shared_ptr<TextModalViewController>& modal) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    // A half-transparent black backdrop. With the over-current-context presentation, the screen
    // behind stays visible.
    root->setBackgroundColor(graphics::Color::black().withAlphaComponent(0.5));
    const auto views = makeModalViews(modal);
    placeModalViews(*root, views);
    // The dismiss button is not passed to connect; it is reached only through its action.
    modal->connect({
        .animatedView = views.animation,
        .infoLabel = views.info,
        .modalContainer = views.panel,
        .modalText = views.text,
        .modalTitle = views.title,
        .confirmButton = views.confirm,
    });
    return root;
}

ui::SegueDefinition uploadSegueDefinition() {
    // From the file selection scene to the upload scene, presented modally.
    ui::SegueDefinition segue(
        SelectFileViewController::sceneIdentifier, SelectFileViewController::uploadSegue,
        UploadFileViewController::sceneIdentifier, ui::SegueKind::presentModally);
    // The upload screen is full screen and slides up from the bottom.
    segue.presentationStyle = ui::ModalPresentationStyle::fullScreen;
    segue.transitionStyle = ui::ModalTransitionStyle::coverVertical;
    return segue;
}

} // namespace

// The nibs are registered before the scenes that dequeue their cells.
void registerUploadScenes(ui::StoryboardDefinition& definition) {
    GifsCollectionViewCell::registerNib();
    registerTagCellNib();
    definition.scenes[SelectFileViewController::sceneIdentifier] =
        ui::sceneBuiltBy<SelectFileViewController>(buildSelectFileView);
    definition.scenes[UploadFileViewController::sceneIdentifier] =
        ui::sceneBuiltBy<UploadFileViewController>(buildUploadView);
    // Scenes are stored by identifier, so calling this again replaces them.
    definition.scenes[TextModalViewController::sceneIdentifier] =
        ui::sceneBuiltBy<TextModalViewController>(buildModalView);
    // The segue is appended, so calling this again adds a duplicate segue.
    definition.segues.push_back(uploadSegueDefinition());
}

} // namespace varnelo
