/*
 * Each builder-facing property is forwarded straight to the view's layer, so the layer is the only
 * place the value lives. Optional colours pass through visibleColor on the way out and become
 * clear on the way in, so none and a transparent colour read back the same. The gradient setter
 * works differently: instead of storing a value, it builds a new sublayer from the layer's current
 * state.
 */
#include "Varnelo/ui/ViewLayerProperties.h"

#include "ui/GradientLayer.h"
#include "ui/View.h"

namespace varnelo {
namespace {

// Only alpha decides: a colour with any red, green and blue but alpha 0 reads back as none.
std::optional<graphics::Color> visibleColor(const graphics::Color& color) {
    if (color.a == 0)
        return std::nullopt;
    return color;
}

} // namespace

double cornerRadius(const ui::View& view) {
    return view.layer()->cornerRadius();
}

void setCornerRadius(ui::View& view, double radius) {
    view.layer()->setCornerRadius(radius);
}

double borderWidth(const ui::View& view) {
    return view.layer()->borderWidth();
}

void setBorderWidth(ui::View& view, double width) {
    view.layer()->setBorderWidth(width);
}

std::optional<graphics::Color> borderColor(const ui::View& view) {
    return visibleColor(view.layer()->borderColor());
}

void setBorderColor(ui::View& view, std::optional<graphics::Color> color) {
    view.layer()->setBorderColor(color.value_or(graphics::Color::clear()));
}

graphics::Color gradientTopColor(const ui::View& /*view*/) {
    return graphics::Color::clear();
}

void setGradientTopColor(ui::View& view, graphics::Color color) {
    const auto& layer = view.layer();
    auto gradient = ui::GradientLayer::make();
    // The first colour is the top and the second the bottom; a view with no background fades to
    // clear.
    gradient->colors = {color, layer->backgroundColor().value_or(graphics::Color::clear())};
    gradient->setFrame(view.bounds());
    gradient->setCornerRadius(layer->cornerRadius());
    layer->addSublayer(gradient);
}

double shadowRadius(const ui::View& view) {
    return view.layer()->shadowRadius();
}

void setShadowRadius(ui::View& view, double radius) {
    view.layer()->setShadowRadius(radius);
}

float shadowOpacity(const ui::View& view) {
    return static_cast<float>(view.layer()->shadowOpacity());
}

void setShadowOpacity(ui::View& view, float opacity) {
    view.layer()->setShadowOpacity(opacity);
}

graphics::Size shadowOffset(const ui::View& view) {
    return view.layer()->shadowOffset();
}

void setShadowOffset(ui::View& view, graphics::Size offset) {
    view.layer()->setShadowOffset(offset);
}

std::optional<graphics::Color> shadowColor(const ui::View& view) {
    return visibleColor(view.layer()->shadowColor());
}

void setShadowColor(ui::View& view, std::optional<graphics::Color> color) {
    view.layer()->setShadowColor(color.value_or(graphics::Color::clear()));
}

} // namespace varnelo
