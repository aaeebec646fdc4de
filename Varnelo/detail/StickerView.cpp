/*
 * Builds and drives the sticker. make sizes the view around its content, then attaches the
 * content, three corner handle image views and five recognisers, and binds each action name to its
 * handler. A drag moves the centre by the pointer's offset since the drag began. The rotate pan
 * turns the transform by the change in the pointer's angle around the centre and scales the bounds
 * by its change in distance, floored by minimumSize_. layoutSubviews refits the content to the
 * bounds less the inset and places the handles. Each step is reported to the delegate through
 * report.
 */
#include "Varnelo/detail/StickerView.h"

#include "dispatch/Queue.h"
#include "graphics/Image.h"
#include "ui/FatalError.h"
#include "ui/ImageView.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace varnelo {

using graphics::Point;
using graphics::Rect;
using State = ui::GestureRecognizerState;

namespace {

// The inset leaves room for a handle's half on each side of the content.
constexpr int inset = static_cast<int>(StickerView::handleSize / 2);
// With handleSize 30, inset is 15 and minimumSide is 60, the default least shorter side while
// scaling.
constexpr int minimumSide = 4 * inset;

// Each handle starts at 30 by 30 at the origin, and layoutSubviews places it; interaction is
// enabled so its own recogniser can fire.
std::shared_ptr<ui::ImageView> makeHandle(const char* imageName) {
    auto handle = ui::ImageView::make(graphics::Image::named(imageName));
    handle->setFrame(Rect::make(0, 0, StickerView::handleSize, StickerView::handleSize));
    handle->contentMode = ui::ContentMode::scaleAspectFit;
    handle->isUserInteractionEnabled = true;
    return handle;
}

} // namespace

std::shared_ptr<StickerView> StickerView::make(const std::shared_ptr<ui::View>& contentView) {
    // Built through make_shared, so shared_from_this works in attachHandles and in the close
    // handler.
    auto sticker = std::make_shared<StickerView>(Key{}, inset, minimumSide);
    // minimumSize_ is declared as 0, so make copies the default in before any scaling.
    sticker->minimumSize_ = sticker->defaultMinimumSize_;
    const Rect content = contentView ? contentView->frame() : Rect{};
    // Content of 100 by 50 at (10, 10) gives a sticker frame at (−5, −5) sized 130 by 80; a null
    // content gives a 30 by 30 frame around the origin.
    sticker->setFrame(content.insetBy(-inset, -inset));
    sticker->layer()->setBorderWidth(1);
    // The border colour starts clear, so the outline shows only after setOutlineBorderColor.
    sticker->layer()->setBorderColor(sticker->outlineBorderColor_);
    sticker->attachContent(contentView);
    sticker->attachHandles();
    sticker->registerActions();
    // Lays out at once so the content and handles are placed before the caller shows the sticker.
    sticker->layoutIfNeeded();
    return sticker;
}

void StickerView::initWithCoder() {
    ui::fatalError("init(coder:) has not been implemented");
}

void StickerView::initWithFrame(const Rect&) {
    ui::unimplementedInitializer("Varnelo.StickerView", "init(frame:)");
}

StickerView::StickerView(Key, int defaultInset, int defaultMinimumSize)
    : View(Rect{}), defaultInset_(defaultInset), defaultMinimumSize_(defaultMinimumSize) {}

void StickerView::setDelegate(std::shared_ptr<StickerViewDelegate> delegate) {
    assert(dispatch::isMainThread());
    delegate_ = std::move(delegate);
}

void StickerView::setEnableClose(bool enableClose) {
    assert(dispatch::isMainThread());
    enableClose_ = enableClose;
}

void StickerView::setEnableRotate(bool enableRotate) {
    assert(dispatch::isMainThread());
    enableRotate_ = enableRotate;
}

void StickerView::setEnableFlip(bool enableFlip) {
    assert(dispatch::isMainThread());
    enableFlip_ = enableFlip;
}

void StickerView::setShowEditingHandlers(bool showEditingHandlers) {
    assert(dispatch::isMainThread());
    showEditingHandlers_ = showEditingHandlers;
}

void StickerView::setMinimumSize(int minimumSize) {
    assert(dispatch::isMainThread());
    minimumSize_ = minimumSize;
}

void StickerView::setOutlineBorderColor(graphics::Color color) {
    assert(dispatch::isMainThread());
    outlineBorderColor_ = color;
    layer()->setBorderColor(color);
}

void StickerView::setUserInfo(std::any userInfo) {
    assert(dispatch::isMainThread());
    userInfo_ = std::move(userInfo);
}

void StickerView::attachContent(const std::shared_ptr<ui::View>& contentView) {
    contentView_ = contentView;
    if (contentView_)
        addSubview(contentView_);
}

void StickerView::attachHandles() {
    auto self = std::static_pointer_cast<StickerView>(shared_from_this());
    // Every recogniser gets the sticker as its delegate, so shouldBeRequiredToFailBy governs all
    // five.
    const auto attach = [&](ui::View& view, const std::shared_ptr<ui::GestureRecognizer>& gesture) {
        gesture->delegate = self;
        view.addGestureRecognizer(gesture);
    };
    // The body's pan and tap sit on the sticker itself; each handle's recogniser sits on its own
    // image view.
    moveGesture_ = ui::PanGestureRecognizer::make(self, moveAction);
    attach(*this, moveGesture_);
    tapGesture_ = ui::TapGestureRecognizer::make(self, tapAction);
    attach(*this, tapGesture_);

    rotateImageView_ = makeHandle(rotateImageName);
    rotateGesture_ = ui::PanGestureRecognizer::make(self, rotateAction);
    attach(*rotateImageView_, rotateGesture_);
    closeImageView_ = makeHandle(closeImageName);
    closeGesture_ = ui::TapGestureRecognizer::make(self, closeAction);
    attach(*closeImageView_, closeGesture_);
    flipImageView_ = makeHandle(flipImageName);
    flipGesture_ = ui::TapGestureRecognizer::make(self, flipAction);
    attach(*flipImageView_, flipGesture_);
    for (const auto& handle : {rotateImageView_, closeImageView_, flipImageView_})
        addSubview(handle);
}

void StickerView::registerActions() {
    const auto bind = [this](const char* action,
                             void (StickerView::*step)(const ui::GestureRecognizer&)) {
        // The action name is the key the recognisers' targets use; the reference dynamic_cast
        // throws std::bad_cast if the sender is not a GestureRecognizer.
        registerAction(action, [this, step](const std::shared_ptr<ui::Responder>& sender) {
            (this->*step)(dynamic_cast<const ui::GestureRecognizer&>(*sender));
        });
    };
    bind(moveAction, &StickerView::handleMoveGesture);
    bind(rotateAction, &StickerView::handleRotateGesture);
    bind(closeAction, &StickerView::handleCloseGesture);
    bind(flipAction, &StickerView::handleFlipGesture);
    bind(tapAction, &StickerView::handleTapGesture);
}

void StickerView::layoutSubviews() {
    const Rect box = bounds();
    if (contentView_) {
        // The content fills the bounds less the inset on each side, floored at 0: 130 by 80 bounds
        // give 100 by 50, and 20 by 20 bounds give 0 by 0.
        const graphics::Size size{std::max(0.0, box.width() - 2 * defaultInset_),
                                  std::max(0.0, box.height() - 2 * defaultInset_)};
        // Bounds and centre, not the frame: the content's own transform (a flip) stays as it is.
        contentView_->setBounds(Rect{contentView_->bounds().origin, size});
        contentView_->setCenter(box.center());
    }
    const auto place = [&](ui::View& handle, double x, double y, bool enabled) {
        handle.setFrame(Rect::make(x, y, handleSize, handleSize));
        handle.setHidden(!(enabled && showEditingHandlers_));
    };
    // For 130 by 80 bounds at the origin: close at (0, 0), flip at (100, 0), rotate at (100, 50).
    place(*closeImageView_, box.minX(), box.minY(), enableClose_);
    place(*flipImageView_, box.maxX() - handleSize, box.minY(), enableFlip_);
    place(*rotateImageView_, box.maxX() - handleSize, box.maxY() - handleSize, enableRotate_);
}

Point StickerView::pointerLocation(const ui::GestureRecognizer& recognizer) const {
    // The superview's space is not turned by the sticker's own transform, so a rotated sticker
    // still follows the finger.
    return recognizer.location(superview().get());
}

void StickerView::handleMoveGesture(const ui::GestureRecognizer& recognizer) {
    const Point pointer = pointerLocation(recognizer);
    switch (recognizer.state()) {
    case State::began:
        // The start pointer and centre are kept so each later step moves by the total offset
        // rather than by increments.
        beginningPoint_ = pointer;
        beginningCenter_ = center();
        report(&StickerViewDelegate::stickerViewDidBeginMoving);
        break;
    case State::changed:
        moveTo(pointer);
        report(&StickerViewDelegate::stickerViewDidChangeMoving);
        break;
    case State::ended:
        moveTo(pointer);
        report(&StickerViewDelegate::stickerViewDidEndMoving);
        break;
    // These states neither move nor report; a cancelled drag leaves the sticker where the last
    // change put it.
    case State::possible:
    case State::cancelled:
    case State::failed:
        break;
    }
}

void StickerView::moveTo(Point pointer) {
    // Begun at pointer (50, 50) with centre (100, 100), a pointer now at (70, 40) puts the centre
    // at (120, 90).
    setCenter({beginningCenter_.x + pointer.x - beginningPoint_.x,
               beginningCenter_.y + pointer.y - beginningPoint_.y});
}

void StickerView::handleRotateGesture(const ui::GestureRecognizer& recognizer) {
    const Point pointer = pointerLocation(recognizer);
    switch (recognizer.state()) {
    case State::began:
        beginRotating(pointer);
        report(&StickerViewDelegate::stickerViewDidBeginRotating);
        break;
    case State::changed:
        changeRotating(pointer);
        report(&StickerViewDelegate::stickerViewDidChangeRotating);
        break;
    case State::ended:
        // Ending only reports: the last change already applied the turn and size.
        report(&StickerViewDelegate::stickerViewDidEndRotating);
        break;
    case State::possible:
    case State::cancelled:
    case State::failed:
        break;
    }
}

namespace {

struct Polar {
    double distance;
    // Float because atan2 is called with float arguments; the result lies in (−π, π].
    float angle;
};

Polar aroundCentre(Point pointer, Point centre) {
    const double dx = pointer.x - centre.x;
    const double dy = pointer.y - centre.y;
    return {std::sqrt(dx * dx + dy * dy),
            std::atan2(static_cast<float>(dy), static_cast<float>(dx))};
}

} // namespace

void StickerView::beginRotating(Point pointer) {
    const Polar polar = aroundCentre(pointer, center());
    // Reads the current rotation from the transform's a and b entries, so a sticker turned earlier
    // continues from its angle instead of snapping back.
    const double rotation = std::atan2(transform().b, transform().a);
    // Pointer at 0.5 rad with a current rotation of 0.2 gives deltaAngle_ 0.3.
    deltaAngle_ = polar.angle - rotation;
    // Bounds and distance at the start are the base for every later scale.
    initialBounds_ = bounds();
    initialDistance_ = polar.distance;
}

void StickerView::changeRotating(Point pointer) {
    const Polar polar = aroundCentre(pointer, center());
    const float turn = static_cast<float>(deltaAngle_) - polar.angle;
    // turn is deltaAngle_ minus the current angle, so with deltaAngle_ 0.3 and the pointer now at
    // 1.0 rad the view is rotated by 0.7 rad; the transform is replaced, not combined, so size
    // lives only in the bounds.
    setTransform(graphics::AffineTransform::rotation(-turn));
    const double scale = scaleFor(polar.distance);
    // Only the size scales; the origin stays as it was when the rotation began.
    setBounds(Rect{initialBounds_.origin,
                   {initialBounds_.size.width * scale, initialBounds_.size.height * scale}});
}

double StickerView::scaleFor(double distance) const {
    // A rotation that began on the centre has no distance to compare with: it only turns.
    double scale = initialDistance_ > 0 ? distance / initialDistance_ : 1;
    // Bounds with a side of 0 give no ratio to a least size, and scaling cannot grow them.
    const double side = std::min(initialBounds_.width(), initialBounds_.height());
    if (side > 0) {
        // With minimumSize_ 60 and starting bounds of 130 by 80, least is 60 / 80 = 0.75, so
        // pulling the pointer in to half the start distance still gives 0.75 and a 97.5 by 60
        // sticker.
        const double least = minimumSize_ / side;
        if (scale <= least)
            scale = least;
    }
    // There is no upper bound: the scale keeps growing as the pointer moves outward.
    return scale;
}

void StickerView::handleCloseGesture(const ui::GestureRecognizer&) {
    // Holds the sticker while the delegate is told and the view leaves its superview, which may
    // have held the last other reference.
    auto keepAlive = shared_from_this();
    // The delegate hears of the close before removal, while the sticker is still in its superview.
    report(&StickerViewDelegate::stickerViewDidClose);
    removeFromSuperview();
}

void StickerView::handleFlipGesture(const ui::GestureRecognizer&) {
    if (!contentView_)
        return;
    // Each tap negates the content's x scale on top of its current transform, so two taps restore
    // it; the sticker and its handles are not mirrored.
    View::animate(flipDuration, [content = contentView_] {
        content->setTransform(content->transform().scaledBy(-1, 1));
    });
}

void StickerView::handleTapGesture(const ui::GestureRecognizer&) {
    // A tap on the body only reports; it changes no state.
    report(&StickerViewDelegate::stickerViewDidTap);
}

bool StickerView::shouldBeRequiredToFailBy(ui::GestureRecognizer&, ui::GestureRecognizer&) {
    return true;
}

void StickerView::report(void (StickerViewDelegate::*step)(StickerView&)) {
    // Held for the call: the delegate may let go of itself.
    if (auto listener = delegate_)
        ((*listener).*step)(*this);
}

} // namespace varnelo
