/*
 * Gives a text field a flat white box whose underline is really the layer's shadow.
 */
#include "Varnelo/ui/TextFieldHelpers.h"

#include "Varnelo/ui/ViewHelpers.h"
#include "ui/TextField.h"

namespace varnelo {

void applyUnderlineShadowStyle(ui::TextField& field) {
    field.borderStyle = ui::BorderStyle::none;
    const auto& layer = field.layer();
    layer->setBackgroundColor(graphics::Color::white());
    // Masking to bounds would clip the shadow, and the shadow is all that draws the line.
    layer->setMasksToBounds(false);
    layer->setShadowColor(accentColor);
    // With radius 0 there is no blur, so the shadow shifted 0.6 points down shows only as a thin
    // strip below the white box.
    layer->setShadowOffset({0, 0.6});
    layer->setShadowOpacity(0.75);
    layer->setShadowRadius(0);
}

} // namespace varnelo
