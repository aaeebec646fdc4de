#pragma once

namespace ui {
class TextField;
}

namespace varnelo {

// Restyles the field as a white box with a hard 0.6-point coral line along its bottom edge,
// drawn by the layer's shadow. Main queue only.
void applyUnderlineShadowStyle(ui::TextField& field);

} // namespace varnelo
