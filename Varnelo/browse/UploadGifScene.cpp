#include "Varnelo/browse/UploadGifScene.h"

#include "Varnelo/browse/UploadGifViewController.h"
#include "Varnelo/detail/CommentsTableViewCell.h"
#include "Varnelo/detail/GifActionsCollectionViewCell.h"
#include "Varnelo/detail/GifContentTableViewCell.h"
#include "Varnelo/detail/GifTagsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsCollectionViewCell.h"
#include "Varnelo/detail/RelatedGifsTableViewCell.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "graphics/Image.h"
#include "ui/FlowLayout.h"
#include "ui/LayoutConstraint.h"
#include "ui/NavigationBar.h"
#include "ui/Screen.h"
#include "ui/Storyboard.h"
#include "ui/TableView.h"

#include <string>

namespace varnelo {
namespace {

using graphics::Rect;

constexpr double margin = 16;
constexpr double relatedRowHeight = 120;
constexpr double commentRowHeight = 96;
constexpr double contentRowHeight = 260;
constexpr double tagsHeight = 56;
constexpr double actionsHeight = 72;
constexpr double pictureSide = 44;
constexpr double buttonSide = 36;
constexpr double lineHeight = 20;

std::shared_ptr<ui::Label> makeLabel(const Rect& frame, const ui::Font& font, graphics::Color color,
                                     std::string text) {
    auto label = ui::Label::make(frame);
    label->setFont(font);
    label->textColor = color;
    label->setText(std::move(text));
    return label;
}

std::shared_ptr<ui::TableView> makeTable(double width) {
    auto table = ui::TableView::make(
        Rect::make(0, 0, width, relatedRowHeight + commentRowHeight + contentRowHeight));
    table->setBackgroundColor(graphics::Color::black());
    table->setStaticRows({
        {RelatedGifsTableViewCell::makeWithViews({width, relatedRowHeight}), relatedRowHeight},
        {CommentsTableViewCell::makeWithViews(width), commentRowHeight},
        {GifContentTableViewCell::makeWithViews({width, contentRowHeight}), contentRowHeight},
    });
    return table;
}

std::shared_ptr<ui::Button> makeActionButton(GifActionsCollectionViewCell& cell, double left,
                                             const char* image, const char* action) {
    auto button = ui::Button::make(
        ui::Button::Type::custom,
        Rect::make(left, (actionsHeight - buttonSide) / 2, buttonSide, buttonSide));
    button->setImage(graphics::Image::named(image));
    button->addTarget(std::static_pointer_cast<ui::Responder>(cell.shared_from_this()), action,
                      ui::ControlEvent::touchUpInside);
    return button;
}

std::shared_ptr<GifActionsCollectionViewCell> makeActionsCell(double width, double top) {
    auto cell = GifActionsCollectionViewCell::make(Rect::make(0, top, width, actionsHeight));
    const auto content = cell->contentView();
    auto container = ui::View::make(content->bounds());
    auto picture = ui::ImageView::make(
        Rect::make(margin, (actionsHeight - pictureSide) / 2, pictureSide, pictureSide));
    picture->setBackgroundColor(graphics::Color::gray());
    const double buttonsLeft = width - margin - 2 * buttonSide - 8;
    auto name = makeLabel(Rect::make(2 * margin + pictureSide, (actionsHeight - lineHeight) / 2,
                                     buttonsLeft - 3 * margin - pictureSide, lineHeight),
                          ui::Font::boldSystemFont(15), graphics::Color::white(), "@uploader");
    auto share =
        makeActionButton(*cell, buttonsLeft, "options", GifActionsCollectionViewCell::shareAction);
    auto love = makeActionButton(*cell, buttonsLeft + buttonSide + 8, "love",
                                 GifActionsCollectionViewCell::loveAction);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{picture, name, share, love})
        container->addSubview(view);
    content->addSubview(container);
    cell->containerView = container;
    cell->userImage = picture;
    cell->usernameLabel = name;
    return cell;
}

std::shared_ptr<ui::View> buildUploadGifView(const std::shared_ptr<UploadGifViewController>&) {
    auto root = ui::View::make(ui::Screen::main().bounds());
    root->setBackgroundColor(graphics::Color::black());
    const double width = root->bounds().width();
    auto table = makeTable(width);
    auto cells = ui::View::make(Rect::make(0, 0, width, tagsHeight + margin + actionsHeight));
    cells->addSubview(
        GifTagsCollectionViewCell::makeWithViews(Rect::make(0, 0, width, tagsHeight)));
    cells->addSubview(makeActionsCell(width, tagsHeight + margin));
    // The page is pushed, so it starts below the navigation bar.
    const double tableHeight = table->frame().height();
    const double cellsHeight = cells->frame().height();
    root->addSubview(placed(table));
    root->addSubview(placed(cells));
    ui::LayoutConstraint::activate({
        table->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide().topAnchor(),
                                             ui::NavigationBar::height),
        table->leftAnchor().constraintEqualTo(root->leftAnchor()),
        table->rightAnchor().constraintEqualTo(root->rightAnchor()),
        table->heightAnchor().constraintEqualToConstant(tableHeight),
        cells->topAnchor().constraintEqualTo(table->bottomAnchor(), margin),
        cells->leftAnchor().constraintEqualTo(root->leftAnchor()),
        cells->rightAnchor().constraintEqualTo(root->rightAnchor()),
        cells->heightAnchor().constraintEqualToConstant(cellsHeight),
    });
    return root;
}

} // namespace

void registerUploadGifScene(ui::StoryboardDefinition& definition) {
    RelatedGifsCollectionViewCell::registerNib();
    definition.scenes[UploadGifViewController::sceneIdentifier] =
        ui::sceneBuiltBy<UploadGifViewController>(buildUploadGifView);
}

} // namespace varnelo
