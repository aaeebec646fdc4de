/*
 * Builds the view trees of the detail screen and its options sheet in code, then registers both in
 * the storyboard definition with a modal segue between them. buildDetailView passes one Outlets
 * value through the helpers, and each helper fills in the views it adds. The helpers aim buttons,
 * the font picker and the pan gesture at the screen, which is already made when the builder runs.
 * connect hands the outlets over only at the end, once every view is in place. buildOptionsView
 * does the same for the sheet: it connects the exit button and stacks the four action buttons.
 */
#include "Varnelo/detail/DetailScenes.h"

#include "Varnelo/detail/FontCollectionViewCell.h"
#include "Varnelo/detail/GifDetailViewController.h"
#include "Varnelo/detail/GifOptionsViewController.h"
#include "Varnelo/ui/SceneLayout.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "graphics/Image.h"
#include "ui/FlowLayout.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"
#include "ui/WeakSelf.h"

namespace varnelo {
namespace {

// An action name that addTopBar registers on the screen itself, so the options button can start
// the segue through the same target-action route as the other buttons.
constexpr const char* showOptionsAction = "showOptions:";
constexpr double buttonSize = 44;
constexpr double barMargin = 12;
constexpr double titleFontSize = 17;
constexpr double titleMargin = 16;
// The title waits below its revealed place until the video is in.
constexpr double hiddenTitleBottom = -30;
constexpr double deleteZoneSize = 44;
constexpr double deleteZoneBottom = 12;
constexpr double fontPickerHeight = 50;
constexpr double actionButtonWidth = 240;
constexpr double actionButtonHeight = 52;
constexpr double actionSpacing = 14;
constexpr double actionsBottomMargin = 48;
constexpr double actionFontSize = 18;

// The close button at the left; options, add-text and favourite buttons from the right.
void addTopBar(ui::View& root, const std::shared_ptr<GifDetailViewController>& screen,
               GifDetailViewController::Outlets& outlets) {
    auto close = scene::iconButton("close");
    close->addTarget(screen, GifDetailViewController::dismissAction,
                     ui::ControlEvent::touchUpInside);
    auto favorite = scene::iconButton("love");
    favorite->addTarget(screen, GifDetailViewController::likeAction,
                        ui::ControlEvent::touchUpInside);
    outlets.favoriteButton = favorite;
    auto addText = scene::iconButton("addText");
    addText->addTarget(screen, GifDetailViewController::addTextAction,
                       ui::ControlEvent::touchUpInside);
    auto options = scene::iconButton("options");
    // The storyboard's options button performs its segue directly.
    screen->registerAction(showOptionsAction, [weak = std::weak_ptr(screen)](
                                                  const std::shared_ptr<ui::Responder>& sender) {
        // The closure is held by the screen it acts on, so it captures the screen weakly to avoid
        // a reference cycle; once the screen is gone a tap does nothing.
        if (auto self = weak.lock())
            self->performSegue(GifDetailViewController::optionsSegue, sender);
    });
    options->addTarget(screen, showOptionsAction, ui::ControlEvent::touchUpInside);
    const graphics::Size size{buttonSize, buttonSize};
    // The close button is pinned 12 in and 6 down from the top-left corner, 44 points square.
    scene::pinToCorner(root, close, scene::Corner::topLeft, size, {barMargin, barMargin / 2});
    const std::shared_ptr<ui::Button> fromRight[] = {options, addText, favorite};
    // Slot n is offset 12 + 44n from the top-right corner: options at 12, add-text at 56,
    // favourite at 100. Each step equals the button width, so the three buttons line up side by
    // side from the right.
    for (size_t slot = 0; slot < std::size(fromRight); ++slot)
        scene::pinToCorner(root, fromRight[slot], scene::Corner::topRight, size,
                           {barMargin + static_cast<double>(slot) * buttonSize, barMargin / 2});
}

std::shared_ptr<ui::ImageView> makeDeleteZone(GifPlayerView& player) {
    // A 44-point square centred on the player, with its bottom 12 above the player's bottom; it
    // sits inside the player, so it moves and resizes with it.
    auto zone = ui::ImageView::make(graphics::Image::named("deleteZone"));
    zone->translatesAutoresizingMaskIntoConstraints = false;
    player.addSubview(zone);
    ui::LayoutConstraint::activate({
        zone->centerXAnchor().constraintEqualTo(player.centerXAnchor()),
        player.bottomAnchor().constraintEqualTo(zone->bottomAnchor(), deleteZoneBottom),
        zone->widthAnchor().constraintEqualToConstant(deleteZoneSize),
        zone->heightAnchor().constraintEqualToConstant(deleteZoneSize),
    });
    return zone;
}

void addPlayer(ui::View& root, GifDetailViewController::Outlets& outlets) {
    const double width = root.bounds().width();
    // Square and as wide as the screen until the item's size is known.
    auto player = GifPlayerView::make(
        graphics::Rect::make(0, (root.bounds().height() - width) / 2, width, width));
    player->setBackgroundColor(graphics::Color::clear());
    player->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(player);
    // Only the size constraints go into the outlets, so they can be changed later; the centring
    // constraints are fixed.
    auto widthConstraint = player->widthAnchor().constraintEqualToConstant(width);
    auto heightConstraint = player->heightAnchor().constraintEqualToConstant(width);
    ui::LayoutConstraint::activate({
        player->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        player->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
        widthConstraint,
        heightConstraint,
    });
    outlets.playerView = player;
    outlets.videoPlayerWidthConstraint = widthConstraint;
    outlets.videoPlayerHeigthConstraint = heightConstraint;
    outlets.deleteView = makeDeleteZone(*player);
}

void addTitle(ui::View& root, GifDetailViewController::Outlets& outlets) {
    auto title =
        placed(scene::label(ui::Font::boldSystemFont(titleFontSize), graphics::Color::white()));
    title->textAlignment = ui::TextAlignment::center;
    title->setNumberOfLines(2);
    // Hidden until it is revealed; the label allows two centred lines between 16-point side
    // margins.
    title->setAlpha(0);
    root.addSubview(title);
    // The constraint reads safe-area bottom = title bottom − 30, which puts the title's bottom 30
    // points below the safe area's bottom. The outlet lets the screen change that constant.
    auto bottom = root.safeAreaLayoutGuide().bottomAnchor().constraintEqualTo(title->bottomAnchor(),
                                                                              hiddenTitleBottom);
    ui::LayoutConstraint::activate({
        title->leftAnchor().constraintEqualTo(root.leftAnchor(), titleMargin),
        root.rightAnchor().constraintEqualTo(title->rightAnchor(), titleMargin),
        bottom,
    });
    outlets.gifTitleLabel = title;
    outlets.gifLabelBottomConstraint = bottom;
}

void addFontPicker(ui::View& root, const std::shared_ptr<GifDetailViewController>& screen,
                   GifDetailViewController::Outlets& outlets) {
    auto layout = ui::FlowLayout::make();
    layout->scrollDirection = ui::ScrollDirection::horizontal;
    layout->itemSize = FontCollectionViewCell::prototypeSize;
    // Placed by frame, not by constraints: 50 points high with its bottom at the safe area's
    // bottom at build time. A safe-area maxY of 810, for example, puts it at y 760.
    auto picker = ui::CollectionView::make(
        graphics::Rect::make(0, root.safeAreaFrame().maxY() - fontPickerHeight,
                             root.bounds().width(), fontPickerHeight),
        layout);
    picker->setBackgroundColor(graphics::Color::clear());
    picker->showsHorizontalScrollIndicator = false;
    // Each item is dequeued from the prototype factory, so every cell arrives with its sample
    // label already connected.
    picker->registerCell(FontCollectionViewCell::identifier, FontCollectionViewCell::makeFontCell);
    // The screen supplies the fonts and hears selections; both links point at the same controller
    // that receives the outlets.
    picker->setDataSource(screen);
    picker->setDelegate(screen);
    // Shown only while a text is edited.
    picker->setAlpha(0);
    root.addSubview(picker);
    outlets.collectionView = picker;
}

std::shared_ptr<ui::View> buildDetailView(const std::shared_ptr<GifDetailViewController>& screen) {
    // The root takes the main screen's bounds as they are at build time.
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    GifDetailViewController::Outlets outlets;
    // The order of addSubview sets the stacking: player, title, loading indicator, then the top
    // bar and font picker drawn above them.
    addPlayer(*root, outlets);
    addTitle(*root, outlets);
    // A large white spinner at the root's centre, started at once and kept as an outlet so the
    // screen can stop it.
    auto indicator = ui::ActivityIndicatorView::make(ui::ActivityIndicatorView::Style::large);
    indicator->color = graphics::Color::white();
    indicator->setCenter(root->bounds().center());
    indicator->startAnimating();
    root->addSubview(indicator);
    outlets.loadingIndicator = indicator;
    addTopBar(*root, screen, outlets);
    addFontPicker(*root, screen, outlets);
    // The pan is attached to the whole root. The screen is both its target and its delegate, so it
    // can also take part in deciding when the pan is recognised.
    auto dragDown = ui::PanGestureRecognizer::make(screen, GifDetailViewController::panAction);
    dragDown->delegate = screen;
    root->addGestureRecognizer(dragDown);
    // connect comes after every helper, so the screen receives all the outlets filled in at once.
    screen->connect(std::move(outlets));
    return root;
}

// The sheet's look on a round button: a bold title over a faint white fill.
std::shared_ptr<ui::Button> actionButton(const std::shared_ptr<GifOptionsViewController>& sheet,
                                         const char* title, const char* action) {
    // A 52-point round button whose title is set in bold 18-point type.
    auto button = scene::roundButton(title, actionButtonHeight);
    button->titleLabel()->setFont(ui::Font::boldSystemFont(actionFontSize));
    // White at 16 percent opacity, so whatever lies behind the sheet shows through the fill.
    button->setBackgroundColor(graphics::Color::white().withAlphaComponent(0.16));
    button->addTarget(sheet, action, ui::ControlEvent::touchUpInside);
    return button;
}

// The four actions stacked in the lower half, the exit button where the detail screen has its
// close button.
std::shared_ptr<ui::View> buildOptionsView(const std::shared_ptr<GifOptionsViewController>& sheet) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    auto exit = scene::iconButton("close");
    // Starts transparent; its size and 12 by 6 offset match the detail screen's close button, so
    // the two share one spot.
    exit->setAlpha(0);
    exit->addTarget(sheet, GifOptionsViewController::exitAction, ui::ControlEvent::touchUpInside);
    scene::pinToCorner(*root, exit, scene::Corner::topLeft, {buttonSize, buttonSize},
                       {barMargin, barMargin / 2});
    // The exit button is the sheet's only outlet; the action buttons are reached only through
    // their targets.
    sheet->connect({.exitButton = exit});

    // The column is anchored to the safe area's bottom and grows upward, each button 240 by 52.
    // The heights and spacings add up to 4×52 + 3×14 + 48 = 298 points, the 48 belonging to the
    // Live Photo entry.
    scene::column(*root, root->safeAreaLayoutGuide().bottomAnchor(),
                  {.width = actionButtonWidth, .grows = scene::ColumnShape::Grows::up},
                  {
                      {actionButton(sheet, "Share", GifOptionsViewController::shareAction),
                       actionButtonHeight, actionSpacing},
                      {actionButton(sheet, "Save GIF", GifOptionsViewController::downloadGifAction),
                       actionButtonHeight, actionSpacing},
                      {actionButton(sheet, "Save MP4", GifOptionsViewController::downloadMp4Action),
                       actionButtonHeight, actionSpacing},
                      {actionButton(sheet, "Live Photo", GifOptionsViewController::livePhotoAction),
                       actionButtonHeight, actionsBottomMargin},
                  });
    return root;
}

} // namespace

void registerDetailScenes(ui::StoryboardDefinition& definition) {
    // Assignment replaces any scene already registered under the same identifier.
    definition.scenes[GifDetailViewController::sceneIdentifier] =
        ui::sceneBuiltBy<GifDetailViewController>(buildDetailView);
    definition.scenes[GifOptionsViewController::sceneIdentifier] =
        ui::sceneBuiltBy<GifOptionsViewController>(buildOptionsView);
    // The segue runs from the detail scene, under optionsSegue, to the options scene and is
    // presented modally over the full screen.
    ui::SegueDefinition options(
        GifDetailViewController::sceneIdentifier, GifDetailViewController::optionsSegue,
        GifOptionsViewController::sceneIdentifier, ui::SegueKind::presentModally);
    options.presentationStyle = ui::ModalPresentationStyle::overFullScreen;
    definition.segues.push_back(std::move(options));
}

} // namespace varnelo
