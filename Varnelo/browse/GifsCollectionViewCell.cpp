/*
 * Builds the card in code under its nib name. The card is a dark content view with the player view
 * over a centred loading animation in its top part, and a footer strip that holds the picture,
 * title, name and button. The helpers create, place and constrain the views and fill the weak
 * outlets, which connect hands to the cell. The button reaches moreButtonDidTap through the action
 * name the constructor registers. awakeFromNib defers the animation and the rounding to a later
 * main-queue turn, and reuse empties the player and the texts.
 */
#include "Varnelo/browse/GifsCollectionViewCell.h"

#include "Varnelo/ui/SceneLayout.h"
#include "Varnelo/ui/ViewHelpers.h"
#include "dispatch/Queue.h"
#include "foundation/Console.h"
#include "foundation/NotificationCenter.h"
#include "services/VectorAnimation.h"
#include "ui/Button.h"
#include "ui/LayoutConstraint.h"
#include "ui/Nib.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

// The nib's size; the card screen's layout sets the real one, and constraints follow it.
constexpr double cardWidth = 343;
// The player takes the height left above the footer: 440 - 72 = 368 in the nib.
constexpr double cardHeight = 440;
constexpr double footerHeight = 72;
constexpr double margin = 12;
constexpr double pictureSize = 44;
constexpr double buttonSize = 30;
constexpr double spinnerSize = 80;
constexpr double labelHeight = 22;
// The labels run between the picture and the button.
constexpr double textLeft = 2 * margin + pictureSize;
constexpr double textRight = 2 * margin + buttonSize;

// A footer text, cut at its tail. Like a reused card, a new one shows no text at all until it
// is configured.
std::shared_ptr<ui::Label> footerLabel(const ui::Font& font, graphics::Color color) {
    auto label = placed(scene::label(font, color));
    label->lineBreakMode = ui::LineBreakMode::byTruncatingTail;
    return label;
}

// A square of the side, centred vertically in the footer.
std::vector<std::shared_ptr<ui::LayoutConstraint>> footerSquare(ui::View& view, ui::View& content,
                                                                double side) {
    // The centre sits 72 / 2 = 36 above the content's bottom, which is the middle of the footer;
    // the caller activates these constraints.
    return {
        view.widthAnchor().constraintEqualToConstant(side),
        view.heightAnchor().constraintEqualToConstant(side),
        view.centerYAnchor().constraintEqualTo(content.bottomAnchor(), -footerHeight / 2),
    };
}

void addMedia(ui::View& content, GifsCollectionViewCell::Outlets& outlets) {
    auto spinner =
        services::AnimationView::make(graphics::Rect::make(0, 0, spinnerSize, spinnerSize));
    // Above the spinner, so a playing video hides it.
    auto player =
        GifPlayerView::make(graphics::Rect::make(0, 0, cardWidth, cardHeight - footerHeight));
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{spinner, player})
        content.addSubview(placed(view));
    // The player spans the full width from the top down to 72 above the bottom. The 80-square
    // spinner stays centred on the player whatever size the card takes.
    ui::LayoutConstraint::activate({
        player->topAnchor().constraintEqualTo(content.topAnchor()),
        player->leftAnchor().constraintEqualTo(content.leftAnchor()),
        player->rightAnchor().constraintEqualTo(content.rightAnchor()),
        player->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -footerHeight),
        spinner->widthAnchor().constraintEqualToConstant(spinnerSize),
        spinner->heightAnchor().constraintEqualToConstant(spinnerSize),
        spinner->centerXAnchor().constraintEqualTo(player->centerXAnchor()),
        spinner->centerYAnchor().constraintEqualTo(player->centerYAnchor()),
    });
    outlets.spinnerAnimation = spinner;
    outlets.playerLayer = player;
}

void addFooter(GifsCollectionViewCell& cell, ui::View& content,
               GifsCollectionViewCell::Outlets& outlets) {
    // Sized already, so the circle can be cut before the first layout pass.
    auto picture = ui::ImageView::make(graphics::Rect::make(0, 0, pictureSize, pictureSize));
    picture->setBackgroundColor(graphics::Color::gray());
    auto title = footerLabel(ui::Font::boldSystemFont(17), graphics::Color::white());
    auto name = footerLabel(ui::Font::systemFont(14), graphics::Color::lightGray());
    auto more = scene::iconButton("options");
    // shared_from_this needs the cell to be owned by a shared pointer already, which make_shared
    // in registerNib provides. The target is reached through the action name, not through a bound
    // function.
    more->addTarget(std::static_pointer_cast<ui::Responder>(cell.shared_from_this()),
                    GifsCollectionViewCell::moreButtonAction, ui::ControlEvent::touchUpInside);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{picture, title, name, more})
        content.addSubview(placed(view));
    auto constraints = footerSquare(*picture, content, pictureSize);
    const auto button = footerSquare(*more, content, buttonSize);
    constraints.insert(constraints.end(), button.begin(), button.end());
    // Title and name are each 22 high and meet at the footer's midline. The title spans 58 to 36
    // above the bottom and the name spans 36 to 14, a 44-high pair level with the 44-high picture.
    constraints.insert(
        constraints.end(),
        {
            picture->leftAnchor().constraintEqualTo(content.leftAnchor(), margin),
            more->rightAnchor().constraintEqualTo(content.rightAnchor(), -margin),
            title->leftAnchor().constraintEqualTo(content.leftAnchor(), textLeft),
            title->rightAnchor().constraintEqualTo(content.rightAnchor(), -textRight),
            title->heightAnchor().constraintEqualToConstant(labelHeight),
            title->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -footerHeight / 2),
            name->leftAnchor().constraintEqualTo(content.leftAnchor(), textLeft),
            name->rightAnchor().constraintEqualTo(content.rightAnchor(), -textRight),
            name->heightAnchor().constraintEqualToConstant(labelHeight),
            name->topAnchor().constraintEqualTo(content.bottomAnchor(), -footerHeight / 2),
        });
    ui::LayoutConstraint::activate(constraints);
    outlets.userPicture = picture;
    outlets.gifTitle = title;
    outlets.username = name;
}

} // namespace

// The cell starts at the nib size, 343 by 440, and its outlets are filled before connect, so they
// are there before awakeFromNib.
void GifsCollectionViewCell::registerNib() {
    ui::Nib::registerNib(nibName, [](const std::shared_ptr<ui::Responder>&) {
        auto cell = std::make_shared<GifsCollectionViewCell>(
            Key{}, graphics::Rect::make(0, 0, cardWidth, cardHeight));
        auto content = cell->contentView();
        content->setBackgroundColor(graphics::Color::darkGray());
        GifsCollectionViewCell::Outlets outlets;
        addMedia(*content, outlets);
        addFooter(*cell, *content, outlets);
        cell->connect(std::move(outlets));
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

GifsCollectionViewCell::GifsCollectionViewCell(Key, const graphics::Rect& frame)
    : services::CardAnimationCell(frame) {
    // Maps the action name to moreButtonDidTap, which addFooter's button reaches by that name.
    registerAction(moreButtonAction,
                   [this](const std::shared_ptr<ui::Responder>&) { moreButtonDidTap(); });
}

GifsCollectionViewCell::~GifsCollectionViewCell() {
    foundation::print(goneLine);
    // Also drops any notification registrations made for this cell.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void GifsCollectionViewCell::connect(Outlets outlets) {
    outlets_ = std::move(outlets);
}

void GifsCollectionViewCell::setSectionIndex(std::optional<ui::IndexPath> sectionIndex) {
    assert(dispatch::isMainThread());
    // An empty index makes the button do nothing.
    sectionIndex_ = sectionIndex;
}

void GifsCollectionViewCell::awakeFromNib() {
    services::CardAnimationCell::awakeFromNib();
    setupViews();
}

void GifsCollectionViewCell::setupViews() {
    // The strong capture keeps the cell alive until that turn runs, and by then the picture has
    // its frame. A height of 44 gives a radius of 22, which makes a circle.
    dispatch::Queue::main().async(
        [self = std::static_pointer_cast<GifsCollectionViewCell>(shared_from_this())] {
            self->startSpinner();
            self->roundUserPicture();
        });
}

void GifsCollectionViewCell::startSpinner() {
    const auto spinner = spinnerAnimation();
    if (!spinner)
        return;
    spinner->setAnimation(services::VectorAnimation::named(spinnerAnimationName, nullptr));
    spinner->loopMode = services::LoopMode::loop;
    spinner->play();
}

void GifsCollectionViewCell::roundUserPicture() {
    if (const auto picture = userPicture()) {
        // Half the frame's height makes the corners meet; masking clips the image to that circle.
        picture->layer()->setCornerRadius(picture->frame().height() / 2);
        picture->layer()->setMasksToBounds(true);
    }
}

void GifsCollectionViewCell::prepareForReuse() {
    services::CardAnimationCell::prepareForReuse();
    // Taking the player's item away stops the old video before the card shows another item.
    if (const auto player = playerLayer())
        player->player()->replaceCurrentItem(nullptr);
    for (const auto& label : {username(), gifTitle()})
        if (label)
            label->setText(std::nullopt);
}

void GifsCollectionViewCell::moreButtonDidTap() {
    // Nothing happens until the screen has set both the index and the handler.
    if (sectionIndex_ && btnTapHandler)
        btnTapHandler(*sectionIndex_);
}

} // namespace varnelo
