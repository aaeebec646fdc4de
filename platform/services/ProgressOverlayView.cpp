/*
 * Draws the progress overlay: make builds a fixed view tree once, and update repaints it from a
 * state and the settings. update runs three steps in order, the mask on the overlay itself, the
 * colours of every part, then which parts show and their contents, and then forces an immediate
 * layout. layoutSubviews sizes the box from the status text and places the parts inside it,
 * reading the hidden flag and the fraction that showContent left behind. So layout is only right
 * after showContent has run for the current state.
 */
#include "services/ProgressOverlayView.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>

namespace services {
namespace {

// Layout constants in points; the box is at least boxSide square and grows with the text.
constexpr double boxSide = 100;
constexpr double boxCornerRadius = 14;
constexpr double padding = 12;
constexpr double contentSide = 36;
constexpr double trackHeight = 6;
constexpr double screenMargin = 20;

// The glyph the symbol label shows; spinner, progress and none get an empty string, which hides
// the label.
const char* symbolFor(ProgressOverlayKind kind) {
    switch (kind) {
    case ProgressOverlayKind::success:
        return "✓";
    case ProgressOverlayKind::error:
        return "✕";
    case ProgressOverlayKind::info:
        return "i";
    default:
        return "";
    }
}

// black and gradient give the same 40% black; none and clear are both transparent, and they differ
// only in whether touches are taken (see applyMask).
graphics::Color maskColor(const ProgressOverlaySettings& settings) {
    switch (settings.maskType) {
    case ProgressOverlayMaskType::none:
    case ProgressOverlayMaskType::clear:
        return graphics::Color::clear();
    case ProgressOverlayMaskType::black:
    case ProgressOverlayMaskType::gradient:
        return graphics::Color::fromWhite(0, 0.4);
    case ProgressOverlayMaskType::custom:
        return settings.backgroundLayerColor;
    }
    return graphics::Color::clear();
}

} // namespace

// Builds the tree: the box on the overlay, the four content parts in the box, and the fill inside
// the track, so the fill's frame is in track coordinates and starts at the track's left edge.
std::shared_ptr<ProgressOverlayView> ProgressOverlayView::make() {
    auto view = std::make_shared<ProgressOverlayView>(Key{});
    view->addSubview(view->box_);
    // The casts give every element of the braced list the one type shared_ptr<ui::View>; track_
    // already has it.
    for (const std::shared_ptr<ui::View>& part :
         {std::static_pointer_cast<ui::View>(view->spinner_), view->track_,
          std::static_pointer_cast<ui::View>(view->symbol_),
          std::static_pointer_cast<ui::View>(view->status_)})
        view->box_->addSubview(part);
    view->track_->addSubview(view->fill_);
    return view;
}

ProgressOverlayView::ProgressOverlayView(Key)
    : box_(ui::View::make()),
      spinner_(ui::ActivityIndicatorView::make(ui::ActivityIndicatorView::Style::large)),
      track_(ui::View::make()), fill_(ui::View::make()), symbol_(ui::Label::make()),
      status_(ui::Label::make()) {
    // Halving trackHeight gives the track and fill fully rounded ends; the symbol's font is sized
    // to the content square.
    accessibilityIdentifier = "ProgressOverlay";
    box_->layer()->setCornerRadius(boxCornerRadius);
    track_->layer()->setCornerRadius(trackHeight / 2);
    fill_->layer()->setCornerRadius(trackHeight / 2);
    symbol_->setFont(ui::Font::boldSystemFont(contentSide));
    symbol_->textAlignment = ui::TextAlignment::center;
    status_->setFont(ui::Font::systemFont(15));
    status_->textAlignment = ui::TextAlignment::center;
    // Zero lines lets the status wrap to any number of lines, which layoutSubviews measures.
    status_->setNumberOfLines(0);
}

void ProgressOverlayView::update(const ProgressOverlayState& state,
                                 const ProgressOverlaySettings& settings) {
    applyMask(settings);
    applyStyle(settings);
    showContent(state);
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressOverlayView::applyMask(const ProgressOverlaySettings& settings) {
    setBackgroundColor(maskColor(settings));
    // Any mask but none makes the overlay take touches, even clear, which draws nothing.
    isUserInteractionEnabled = settings.maskType != ProgressOverlayMaskType::none;
}

void ProgressOverlayView::applyStyle(const ProgressOverlaySettings& settings) {
    auto foreground = settings.foregroundColor;
    auto background = settings.backgroundColor;
    // light and dark ignore the configured colours; only custom uses foregroundColor and
    // backgroundColor.
    if (settings.style == ProgressOverlayStyle::light) {
        foreground = graphics::Color::black();
        background = graphics::Color::fromWhite(0.96);
    } else if (settings.style == ProgressOverlayStyle::dark) {
        foreground = graphics::Color::white();
        background = graphics::Color::black();
    }
    box_->setBackgroundColor(background);
    spinner_->color = foreground;
    fill_->setBackgroundColor(foreground);
    // The empty track is the foreground at a quarter of its own alpha; an opaque foreground gives
    // a 25% track.
    track_->setBackgroundColor(foreground.withAlphaComponent(foreground.a * 0.25));
    symbol_->textColor = foreground;
    status_->textColor = foreground;
}

void ProgressOverlayView::showContent(const ProgressOverlayState& state) {
    const bool spinning = state.kind == ProgressOverlayKind::spinner;
    if (spinning)
        spinner_->startAnimating();
    else
        spinner_->stopAnimating();
    track_->setHidden(state.kind != ProgressOverlayKind::progress);
    // A report outside [0, 1] (or not a number) is kept in the state but drawn clamped.
    fraction_ = std::isnan(state.progress) ? 0 : std::clamp(state.progress, 0.0, 1.0);
    symbol_->setText(symbolFor(state.kind));
    // The symbol shows only for success, error and info, the only kinds with a non-empty glyph.
    symbol_->setHidden(symbol_->text()->empty());
    status_->setText(state.status);
    // A missing or empty status hides the label, which makes layoutSubviews treat the text as
    // zero-sized.
    status_->setHidden(!state.status || state.status->empty());
}

// Worked example on a 375-point-wide area: maxTextWidth is 375 − 40 − 24 = 311; text measured 200
// wide gives a box max(100, 224) = 224 wide; with no text the box is 100 × 100, content sits at x
// 32, y 24, the track is 52 wide at y 39, and at a fraction of 0.5 the fill is 26 wide.
void ProgressOverlayView::layoutSubviews() {
    const auto area = bounds();
    const double maxTextWidth = std::max(0.0, area.width() - 2 * screenMargin - 2 * padding);
    const auto textSize = status_->isHidden()
                              ? graphics::Size{}
                              : status_->sizeThatFits({maxTextWidth, area.height()});
    const double width = std::max(boxSide, std::min(textSize.width, maxTextWidth) + 2 * padding);
    // The status sits below the content at y 72 (24 + 36 + 12), and the box grows by exactly the
    // text's height.
    const double height = textSize.height > 0 ? boxSide + textSize.height : boxSide;
    box_->setFrame(graphics::Rect::make((area.width() - width) / 2, (area.height() - height) / 2,
                                        width, height));
    const double contentTop = padding * 2;
    const auto content =
        graphics::Rect::make((width - contentSide) / 2, contentTop, contentSide, contentSide);
    spinner_->setFrame(content);
    symbol_->setFrame(content);
    const double trackWidth = width - 4 * padding;
    track_->setFrame(graphics::Rect::make(2 * padding, content.midY() - trackHeight / 2, trackWidth,
                                          trackHeight));
    fill_->setFrame(graphics::Rect::make(0, 0, trackWidth * fraction_, trackHeight));
    status_->setFrame(graphics::Rect::make(padding, contentTop + contentSide + padding,
                                           width - 2 * padding, textSize.height));
}

} // namespace services
